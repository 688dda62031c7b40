// The whole program under the test's X server, driven with a real pointer and keyboard: the
// settings button opens the media-settings panel; choosing the second audio track there changes
// the tone on SDL2's disk driver and the context menu's audio entry marks it; moving the
// saturation slider to its left end turns the red picture grey.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include <QColor>
#include <QImage>

#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"
#include "zqtest/TestMedia.h"

namespace {

using zqtest::PlayerSandbox;
using zqtest::WindowRect;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
};

// The numbers of the last line of text that matches the pattern (its four or five groups).
std::optional<std::vector<int>> lastMatch(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::optional<std::vector<int>> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    std::vector<int> numbers;
    for (size_t i = 1; i < it->size(); ++i) numbers.push_back(std::stoi((*it)[i].str()));
    found = numbers;
  }
  return found;
}

std::string engineLog(const PlayerSandbox& box) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(box.root() / "cache" / "Corvex", ec))
    text += zqtest::readFile(entry.path());
  return text;
}

// The output the engine opened: rate, channels and sample format (1 16-bit, 4 float).
struct Output {
  int rate = 0, channels = 0, format = 0;
};

// The tone of the last quarter second the disk driver wrote, from the rising zero crossings of
// the first channel; 0 while there is not enough sound.
double recentTone(const std::string& bytes, const Output& out) {
  const int sampleBytes = out.format == 1 ? 2 : 4;
  const size_t frameBytes = size_t(sampleBytes) * size_t(out.channels);
  const size_t frames = bytes.size() / frameBytes;
  const size_t window = size_t(out.rate) / 4;
  if (frameBytes == 0 || frames < window + 1) return 0;
  auto sample = [&](size_t frame) {
    const char* at = bytes.data() + frame * frameBytes;
    if (out.format == 1) {
      int16_t v;
      std::memcpy(&v, at, 2);
      return v / 32768.0;
    }
    float v;
    std::memcpy(&v, at, 4);
    return double(v);
  };
  int rising = 0;
  double loudest = 0;
  for (size_t f = frames - window; f < frames; ++f) {
    const double a = sample(f - 1), b = sample(f);
    loudest = std::max(loudest, std::abs(b));
    if (a < 0 && b >= 0) ++rising;
  }
  if (loudest < 0.02) return 0;
  return rising * 4.0;
}

bool near(double tone, double wanted) { return std::abs(tone - wanted) < wanted * 0.1; }

QImage grab(const PlayerSandbox& box, int n) { return zqtest::screenImage(box.root() / ("shot" + std::to_string(n) + ".png")); }

void endPlayer(pid_t player) {
  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
}

}  // namespace

TEST(MediaSettingProgram, ThePanelSwitchesTheAudioTrackAndTakesTheColourOut) {
  PlayerSandbox box;
  const std::string clip = zqtest::mediaPath("red_two_tones.mp4");
  ASSERT_TRUE(std::filesystem::exists(clip)) << clip;
  const auto sound = box.root() / "sound.raw";
  pid_t player = zqtest::startPlayer(box, {clip}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();

  Output out;
  ASSERT_TRUE(zqtest::waitFor([&] {
    auto found = lastMatch(engineLog(box), R"(AudioOutput, opened (\d+) Hz, (\d+) channels, format:(\d+))");
    if (found) out = {(*found)[0], (*found)[1], (*found)[2]};
    return found.has_value();
  })) << engineLog(box);
  EXPECT_TRUE(zqtest::waitFor([&] { return near(recentTone(zqtest::readFile(sound), out), 440); }))
      << "the first track's tone plays first: " << recentTone(zqtest::readFile(sound), out);
  std::optional<std::vector<int>> firstMenu;
  ASSERT_TRUE(zqtest::waitFor([&] {
    return (firstMenu = lastMatch(box.log(), R"(audio menu tracks: (\d+) checked stream: (\d+))")).has_value();
  })) << box.log();
  EXPECT_EQ((*firstMenu)[0], 2);

  WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &window); })) << "no player window";
  {
    const QImage before = grab(box, 0);
    ASSERT_FALSE(before.isNull());
    const QColor c = before.pixelColor(window.x + 60, window.y + window.height / 2);
    EXPECT_GT(c.red(), 180) << "the clip's red is on screen";
    EXPECT_LT(c.green(), 70);
  }

  // The settings button stands fourth from the bar's right end: 24 + 3 x 38 from it, 24 wide.
  const int buttonX = window.x + window.width - 24 - 3 * 38 - 12;
  const int buttonY = window.y + window.height - 24;
  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, true));
  std::optional<std::vector<int>> shown;
  const std::string shownPattern = R"(contentViewDidShow\(\) frame: (-?\d+),(-?\d+),(\d+),(\d+) tabs: (\d+))";
  ASSERT_TRUE(zqtest::waitFor([&] { return (shown = lastMatch(box.log(), shownPattern)).has_value(); })) << box.log();
  const Frame panel{(*shown)[0], (*shown)[1], (*shown)[2], (*shown)[3]};
  const int tabs = (*shown)[4];
  ASSERT_GE(tabs, 2) << "picture and audio tabs";
  auto tabCentre = [&](int index) {
    const double width = (panel.width - 60.0) / tabs;
    return QPoint(panel.x + 30 + int(width * (index + 0.5)), panel.y + 40);
  };

  // The audio tab, then its track list: its pop-up opens over the list with the current entry on
  // it, the second entry one row (about 22 pixels) lower.
  const auto list = lastMatch(box.log(), R"(track list frame: (\d+),(\d+),(\d+),(\d+))");
  ASSERT_TRUE(list) << box.log();
  ASSERT_TRUE(zqtest::pointerTo(tabCentre(1).x(), tabCentre(1).y(), true));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const int listX = panel.x + (*list)[0] + (*list)[2] / 2;
  const int listY = panel.y + 50 + (*list)[1] + (*list)[3] / 2;
  ASSERT_TRUE(zqtest::pointerTo(listX, listY, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ASSERT_TRUE(zqtest::pointerTo(listX, listY + 22, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(zqtest::pointerTo(listX, listY + 22, true));
  EXPECT_TRUE(zqtest::waitFor([&] { return near(recentTone(zqtest::readFile(sound), out), 1320); }))
      << "the second track's tone plays: " << recentTone(zqtest::readFile(sound), out) << "\n" << engineLog(box);
  std::optional<std::vector<int>> lastMenu;
  EXPECT_TRUE(zqtest::waitFor([&] {
    lastMenu = lastMatch(box.log(), R"(audio menu tracks: (\d+) checked stream: (\d+))");
    return lastMenu && (*lastMenu)[0] == 2 && (*lastMenu)[1] != (*firstMenu)[1];
  })) << "the menu marks the track the engine switched to";

  // The picture tab: the saturation slider's left end.
  const auto slider = lastMatch(box.log(), R"(saturation slider frame: (\d+),(\d+),(\d+),(\d+))");
  ASSERT_TRUE(slider) << box.log();
  ASSERT_TRUE(zqtest::pointerTo(tabCentre(0).x(), tabCentre(0).y(), true));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(zqtest::pointerTo(panel.x + (*slider)[0] + 1, panel.y + 50 + (*slider)[1] + (*slider)[3] / 2, true));
  bool grey = false;
  QImage after;
  for (int attempt = 0; attempt < 40 && !grey; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    after = grab(box, 1 + attempt);
    if (after.isNull()) continue;
    const QColor c = after.pixelColor(window.x + 60, window.y + window.height / 2);
    grey = std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20 && c.red() > 20;
  }
  if (const char* keep = ::getenv("ZQ_MEDIA_SETTING_SCREENSHOT"); keep && *keep && !after.isNull())
    after.save(QString::fromUtf8(keep));
  EXPECT_TRUE(grey) << "the picture lost its colour";

  endPlayer(player);
  EXPECT_FALSE(box.logHas("[EngineBox]onPlayFailed")) << box.log();
}
