// A video stream that never gives a picture while its sound plays, in the whole program under a window
// manager: the window says once that the picture cannot be decoded and the sound plays on. A good clip, a
// clip whose picture starts late but does decode, and a song say nothing. Each file is opened as the
// user opens it from the file manager, and watched until its position has moved well on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "zqtest/DesktopTest.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;

class UndecodablePictureDesktop : public zqtest::DesktopTest {};

constexpr const char* kNoticeLog = "[EngineBox]picture cannot be decoded";

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The clip with its video's parameter sets overwritten: the stream opens, and not one picture decodes.
void breakParameterSets(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string tag = "avcC";
  auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  ASSERT_NE(at, bytes.end()) << "no parameter sets in " << from;
  const size_t box = static_cast<size_t>(at - bytes.begin()) - 4;
  const size_t size = (static_cast<unsigned char>(bytes[box]) << 24) | (static_cast<unsigned char>(bytes[box + 1]) << 16) |
                      (static_cast<unsigned char>(bytes[box + 2]) << 8) | static_cast<unsigned char>(bytes[box + 3]);
  ASSERT_LT(box + size, bytes.size());
  // The box's header and the first bytes of its record stay, so that the stream still opens.
  for (size_t i = box + 14; i < box + size; ++i) bytes[i] = static_cast<char>(0xff);
  std::ofstream out(to, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the window shows now: the seconds of the first time of the control bar's "hh:mm:ss / hh:mm:ss"
// (-1 while it cannot be read), and whether a widget shows the text.
struct Seen {
  int position = -1;
  bool text = false;
};

Seen lookAtWindow(DesktopUser& user, const zqtest::WindowRect& window, const std::string& text) {
  Seen seen;
  // The pointer over the picture wakes the controls.
  DesktopUser::moveTo(window.x + window.width / 2 + (std::rand() % 40), window.y + window.height / 2);
  const auto report = user.report();
  if (!report) return seen;
  seen.text = report->widgetWithText(text) != nullptr;
  const auto* label = report->widget("playbackTimeText");
  if (label) seen.position = zqtest::clockSeconds(label->text);
  return seen;
}

TEST_P(UndecodablePictureDesktop, APictureThatNeverDecodesIsToldOnceWhileTheSoundPlays) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  const std::string quiet = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
  const std::string good = quiet + "-f lavfi -i testsrc2=s=320x240:r=25:d=60 -f lavfi -i sine=frequency=440:duration=60 "
                           "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest ";
  // The picture starts three seconds after the sound, in a container that keeps its times as written.
  run(quiet + "-f lavfi -i sine=frequency=440:duration=60 -itsoffset 3 -f lavfi -i testsrc2=s=320x240:r=25:d=57 "
              "-map 0:a -map 1:v -c:v libx264 -pix_fmt yuv420p -c:a aac '" + (folder / "b-late.mkv").string() + "'");
  run(quiet + "-f lavfi -i sine=frequency=440:duration=60 -c:a aac '" + (folder / "c-song.m4a").string() + "'");
  run(good + "'" + (box.root() / "source.mp4").string() + "'");
  ASSERT_NO_FATAL_FAILURE(breakParameterSets(box.root() / "source.mp4", folder / "d-broken.mp4"));

  const std::string notice = t("boxes.engine.video.undecodable");
  run(good + "'" + (folder / "a-good.mp4").string() + "'");
  struct Case {
    const char* name;
    bool told;  // whether the window says its picture cannot be decoded
  };
  // Each in a player of its own: the one sound device of the test's audio driver is then free for it.
  const Case cases[] = {{"a-good.mp4", false}, {"b-late.mkv", false}, {"c-song.m4a", false}, {"d-broken.mp4", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopUser user(box);
    ASSERT_GT(start(user, {(folder / c.name).string()}), 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas(std::string("play source: ") + (folder / c.name).string()); }))
        << box.log();
    zqtest::WindowRect now;
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::findWindow(user.pid(), &now); }));
    // The sound plays on: the position moves past twice the time the notice waits for.
    int position = -1;
    bool toldOnScreen = false;
    EXPECT_TRUE(zqtest::waitFor([&] {
      zqtest::findWindow(user.pid(), &now);
      const Seen seen = lookAtWindow(user, now, notice);
      if (seen.text && !toldOnScreen) {
        toldOnScreen = true;
        user.shot(std::string("undecodable-picture-") + GetParam().name);
      }
      position = std::max(position, seen.position);
      return position >= 12;
    })) << c.name << " stands at " << position << " s";
    EXPECT_EQ(zqtest::occurrences(box.log(), kNoticeLog), c.told ? 1u : 0u) << c.name << ": times the notice was given";
    EXPECT_EQ(toldOnScreen, c.told) << c.name << ": the window showed \"" << notice << "\"";
    endPlayer(user);
    // The next player writes its own lines into the same daily log: this one's are moved away.
    fs::rename(box.logFile(), box.logFile().string() + "." + c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, UndecodablePictureDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
