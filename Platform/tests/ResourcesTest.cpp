// Resource lookup in the resource folder and localised texts from string tables.
#include <gtest/gtest.h>

#include <QLocale>
#include <fstream>

#include "Platform/Resources/LocalizedStrings.h"
#include "Platform/Resources/ResourceLookup.h"
#include "zqtest/TempDir.h"

using namespace zq::platform;
using zqtest::TempDir;

namespace {

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { setResourceDirectory(dir / "Resources"); }
  void TearDown() override {
    setResourceDirectory({});
    setPreferredLanguages({});
  }
  TempDir dir;
};

}  // namespace

TEST(SimplifiedChinese, EveryFormOfARealLocaleIsJudgedByItsScript) {
  struct Case {
    const char* locale;
    bool simplified;
  };
  // Each locale's UI language list holds the forms a system reports ("zh-CN" first for
  // LANG=zh_CN.UTF-8, then "zh-Hans-CN" and "zh").
  for (const Case& c : {Case{"zh_CN", true}, Case{"zh_SG", true}, Case{"zh_Hans_CN", true}, Case{"zh_TW", false},
                        Case{"zh_HK", false}, Case{"zh_MO", false}, Case{"zh_Hant_TW", false}, Case{"en_US", false},
                        Case{"ja_JP", false}}) {
    const QStringList forms = QLocale(QString::fromLatin1(c.locale)).uiLanguages();
    ASSERT_FALSE(forms.isEmpty()) << c.locale;
    for (const QString& form : forms) {
      if (form == "zh" && !c.simplified) continue;  // the bare language names no script of its own
      EXPECT_EQ(zq::platform::isSimplifiedChinese(form.toStdString()), c.simplified) << c.locale << " as " << form.toStdString();
      EXPECT_EQ(zq::platform::isSimplifiedChinese(QString(form).replace('-', '_').toStdString()), c.simplified);
    }
  }
  EXPECT_TRUE(zq::platform::prefersSimplifiedChinese({"zh-CN", "en-US"}));
  EXPECT_FALSE(zq::platform::prefersSimplifiedChinese({"en-US", "zh-CN"}));
  EXPECT_FALSE(zq::platform::prefersSimplifiedChinese({}));
}

TEST_F(ResourcesTest, ResourcePathFindsExistingFilesOnly) {
  writeText(dir / "Resources" / "Shortcut.json", "{}");
  writeText(dir / "Resources" / "Strings" / "zh.json", "{}");
  writeText(dir / "outside.json", "{}");
  std::filesystem::create_directories(dir / "Resources" / "Folder.json");
  struct Case {
    const char* name;
    const char* type;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {"Shortcut", "json", dir / "Resources" / "Shortcut.json"},
      {"Strings/zh", "json", dir / "Resources" / "Strings" / "zh.json"},
      {"Shortcut.json", "", dir / "Resources" / "Shortcut.json"},
      {"PreferenceData", "json", std::nullopt},
      {"Shortcut", "png", std::nullopt},
      {"Folder", "json", std::nullopt},
      {"../outside", "json", std::nullopt},
      {"", "json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.type);
    const auto found = resourcePath(c.name, c.type);
    if (c.expected) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(std::filesystem::path(*found), *c.expected);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
}

TEST_F(ResourcesTest, DefaultFolderIsBesideTheExecutable) {
  setResourceDirectory({});
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(resourceDirectory(), exe.parent_path() / "Resources");
}

TEST_F(ResourcesTest, LocalizedStringUsesTheFirstTableOfThePreferredLanguages) {
  writeText(dir / "Resources" / "Strings" / "en.json",
            R"({"foundation.alert.confirm": "OK", "boxes.loop.play": "Loop", "not.text": 5})");
  writeText(dir / "Resources" / "Strings" / "zh_CN.json", R"({"foundation.alert.confirm": "好"})");
  writeText(dir / "Resources" / "Strings" / "broken.json", R"({"foundation.alert.confirm": )");
  struct Case {
    std::vector<std::string> languages;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {{"en-US"}, "foundation.alert.confirm", "OK"},
      {{"en"}, "boxes.loop.play", "Loop"},
      {{"en"}, "missing.key", "内置"},
      {{"en"}, "not.text", "内置"},
      {{"zh-CN"}, "foundation.alert.confirm", "好"},
      {{"zh-CN", "en"}, "boxes.loop.play", "内置"},  // the first table found answers alone
      {{"fr-FR", "en"}, "foundation.alert.confirm", "OK"},
      {{"fr"}, "foundation.alert.confirm", "OK"},  // no table of its own: the English one
      {{"C"}, "foundation.alert.confirm", "OK"},
      {{"broken", "en"}, "foundation.alert.confirm", "OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.languages.front() + " " + c.key);
    setPreferredLanguages(c.languages);
    EXPECT_EQ(localizedString(c.key, "内置"), c.expected);
  }
}
