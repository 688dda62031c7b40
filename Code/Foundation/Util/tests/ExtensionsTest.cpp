// Colour and text utilities: hex and packed colours, size and clock texts, versions, substrings
// and text measuring.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Foundation/Util/Extensions/ColorExtension.h"
#include "Foundation/Util/Extensions/DateTimeUtil.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"
#include "Foundation/Util/Extensions/StringExtension.h"
#include "Foundation/Util/Extensions/ZQUnitUtils.h"

namespace {

TEST(ColorText, ParsesSixAndEightDigitForms) {
  struct Case {
    const char* text;
    std::optional<QRgb> expected;  // 0xAARRGGBB
  };
  const Case cases[] = {
      {"FF0000", 0xFFFF0000},     {"#FF0000", 0xFFFF0000},   {"#80FF0000", 0x80FF0000},
      {"#ff227dff", 0xFF227DFF},  {"#FF227DFF", 0xFF227DFF}, {"#B3FFFFFF", 0xB3FFFFFF},
      {"#F00", std::nullopt},     {"", std::nullopt},        {"#", std::nullopt},
      {"#FF00000", std::nullopt}, {"#GGGGGGGG", std::nullopt},
      {"#FFZZ0000", 0x000000FF},  // read up to the first non-digit, as a scanner does
  };
  for (const Case& c : cases) {
    const auto color = ColorExtension::color(std::string(c.text));
    ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.text;
    if (c.expected) {
      EXPECT_EQ(color->rgba(), *c.expected) << c.text;
    }
  }
}

TEST(ColorText, HexStringAndPackedValueRoundTrip) {
  EXPECT_EQ(ColorExtension::hexString(QColor(255, 255, 255)), "#FFFFFFFF");
  EXPECT_EQ(ColorExtension::hexString(QColor()), std::nullopt);
  EXPECT_EQ(ColorExtension::hexString(QColor::fromHsv(0, 255, 255)), "#FFFF0000");
  for (const char* text : {"#FF208EFF", "#80FF0000", "#00000000", "#B3FFFFFF", "#FF010203"}) {
    EXPECT_EQ(ColorExtension::hexString(*ColorExtension::color(std::string(text))), text);
  }

  EXPECT_EQ(ColorExtension::uint32Value(QColor(0, 0, 0)), 0u);
  EXPECT_EQ(ColorExtension::uint32Value(QColor(255, 255, 255, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(ColorExtension::uint32Value(*ColorExtension::color(std::string("#FF208EFF"))), 0x208EFF00u);
  EXPECT_EQ(ColorExtension::color(0x208EFF00u).rgba(), 0xFF208EFFu);
  EXPECT_EQ(ColorExtension::color(0xFFFFFFFFu).rgba(), 0x00FFFFFFu);
  // Every 8-bit channel value and alpha comes through whole; the transparency is 255 - alpha.
  for (int v = 0; v < 256; ++v) {
    const std::uint32_t packed = ColorExtension::uint32Value(QColor(v, v, v, v));
    EXPECT_EQ(packed, (std::uint32_t(v) << 24) | (std::uint32_t(v) << 16) | (std::uint32_t(v) << 8) | std::uint32_t(255 - v))
        << v;
  }
}

TEST(SizeText, ByteSizeTextAndUnitSizeText) {
  const std::pair<const char*, const char*> byteSize[] = {
      {"512", "512.0 B"},       {"1023", "1023.0 B"},    {"abc", "0.0 B"},       {"", "0.0 B"},
      {" 12", "0.0 B"},         {"12x", "0.0 B"},        {"1536", "1.50 KB"},    {"1048576", "1.00 MB"},
      {"1073741824", "1.00 GB"}, {"1.5e12", "1.36 TB"},  {"0.5", "0.5 B"},
  };
  for (const auto& [input, expected] : byteSize) EXPECT_EQ(StringExtension::byteSizeText(input), expected) << input;

  const std::pair<std::int64_t, const char*> unit[] = {
      {0, "0B"},           {512, "512B"},         {1023, "1023B"},         {1024, "1.0KB"},
      {1536, "1.5KB"},     {1048575, "1024.0KB"}, {1048576, "1.0MB"},      {1073741824, "1.0GB"},
      {2415919104, "2.25GB"}, {1029, "1.0KB"},    {1034, "1.01KB"},
  };
  for (const auto& [bytes, expected] : unit) EXPECT_EQ(ZQUnitUtils::sizeText(bytes), expected) << bytes;
}

TEST(SizeText, IgnoresTheProcessLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A fresh system generates no German locale: build one into a private folder from the locale sources.
  std::string own;
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    std::string folder = (std::filesystem::temp_directory_path() / "zq-locale-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) {
      own = folder;
      const std::string make = "localedef -i de_DE -f UTF-8 '" + own + "/de_DE.UTF-8' >/dev/null 2>&1";
      (void)std::system(make.c_str());
      ::setenv("LOCPATH", own.c_str(), 1);
    }
  }
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (german) {
    EXPECT_EQ(StringExtension::byteSizeText("1536"), "1.50 KB");
    EXPECT_EQ(StringExtension::byteSizeText("1.5"), "1.5 B");
    EXPECT_EQ(ZQUnitUtils::sizeText(1536), "1.5KB");
  }
  std::setlocale(LC_ALL, saved.c_str());
  if (!own.empty()) {
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(own);
  }
  if (!german) GTEST_SKIP() << "no German locale, and none could be built (localedef and the locales package)";
}

TEST(ClockText, LongAndShortForms) {
  const std::tuple<double, const char*, const char*> cases[] = {
      {0, "00:00:00", "00:00"},        {0.4, "00:00:01", "00:01"},        {1.9, "00:00:01", "00:01"},
      {3599, "00:59:59", "59:59"},     {3600, "01:00:00", "1:00:00"},     {3725, "01:02:05", "1:02:05"},
      {43200, "12:00:00", "12:00:00"}, {360000, "100:00:00", "100:00:00"},
  };
  for (const auto& [seconds, clock, shortClock] : cases) {
    EXPECT_EQ(DateTimeUtil::clockText(seconds), clock) << seconds;
    EXPECT_EQ(DateTimeUtil::shortClockText(seconds), shortClock) << seconds;
  }
}

TEST(VersionText, ComparesComponentsByValue) {
  using R = ZQComparisonResult;
  const std::tuple<const char*, const char*, R> cases[] = {
      {"2.0", "10.0", R::orderedAscending},   {"1.0.1", "1.0", R::orderedDescending},
      {"1.2", "1.2.0", R::orderedSame},       {"1.10", "1.9", R::orderedDescending},
      {"1.0", "1.0", R::orderedSame},         {"1.01", "1.1", R::orderedSame},
      {"1.2a", "1.2b", R::orderedAscending},  {"", "0", R::orderedAscending},
  };
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(StringExtension::compareVersion(a, b), expected) << a << " " << b;
}

TEST(Substring, CountsUserPerceivedCharacters) {
  const std::string text = "a中b👍🏽c";  // the thumb with its skin tone is one character
  EXPECT_EQ(StringExtension::substring(text, 1, 4), "中b👍🏽");
  EXPECT_EQ(StringExtension::substring(text, 3), "a中b");
  EXPECT_EQ(StringExtension::substring(text, 0, 0), "");
  EXPECT_EQ(StringExtension::substring(text, 5), text);
  EXPECT_EQ(StringExtension::substring(text, 3, 99), "👍🏽c");  // clamped, never past the end
}

class TextMeasure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "util_extensions_test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
  }
  static void TearDownTestSuite() { app.reset(); }
  static inline std::unique_ptr<QGuiApplication> app;
  QFont font{QStringLiteral("Sans"), 13};
};

TEST_F(TextMeasure, WidestTextAndLineEstimate) {
  EXPECT_EQ(NSWindowUtil::maxTextWidth({}, font), 0);
  const double shortWidth = NSWindowUtil::maxTextWidth({"ab"}, font);
  const double longWidth = NSWindowUtil::maxTextWidth({"ab", "a much longer text", "abc"}, font);
  EXPECT_GT(shortWidth, 0);
  EXPECT_EQ(longWidth, NSWindowUtil::maxTextWidth({"a much longer text"}, font));

  const double lineHeight = QFontMetricsF(font).boundingRect(QRectF(), 0, QStringLiteral("a much longer text")).height();
  EXPECT_EQ(NSWindowUtil::textHeight("a much longer text", font, longWidth / 2),
            static_cast<std::int64_t>(3 * lineHeight));
  EXPECT_EQ(NSWindowUtil::textHeight("a much longer text", font, longWidth * 10),
            static_cast<std::int64_t>(lineHeight));
}

}  // namespace
