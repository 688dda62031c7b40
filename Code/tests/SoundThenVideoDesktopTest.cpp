// A song, then a video, from one command line in the whole program under a window manager. The song is
// heard without the program loading a GL driver (a sound draws nothing); the user then goes to the next
// entry and the video's picture comes on screen at once, on the read-back canvas and on the GL widget.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;
using zqtest::colouredPixels;
using zqtest::watchScreen;

class SoundThenVideoDesktop : public zqtest::DesktopTest {
 protected:
  void songThenVideo(const std::map<std::string, std::string>& canvas);
};

bool make(const std::string& command) { return std::system(command.c_str()) == 0; }

// Whether the process maps a GL driver (Mesa's and vendors' drivers live in a "dri" folder).
bool mapsGlDriver(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/dri/") != std::string::npos) return true;
  return false;
}

// Samples away from silence in the sound the player wrote so far.
size_t heardSamples(const fs::path& sound) {
  std::ifstream in(sound, std::ios::binary);
  size_t loud = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::streamsize n = in.gcount();
    for (std::streamsize i = 0; i + 1 < n; i += 2) {
      const int16_t s = int16_t(uint8_t(buffer[i]) | (uint8_t(buffer[i + 1]) << 8));
      if (s > 1000 || s < -1000) ++loud;
    }
    if (n < std::streamsize(sizeof buffer)) break;
  }
  return loud;
}



void SoundThenVideoDesktop::songThenVideo(const std::map<std::string, std::string>& canvas) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  const fs::path song = folder / "a-song.mp3", video = folder / "b-video.mp4", sound = box.root() / "sound.raw";
  ASSERT_TRUE(make("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=30 "
                   "-c:a libmp3lame '" + song.string() + "'"));
  ASSERT_TRUE(make("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=30 "
                   "-f lavfi -i sine=frequency=660:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
                   video.string() + "'"));
  std::map<std::string, std::string> env = canvas;
  env["SDL_AUDIODRIVER"] = "disk";
  env["SDL_DISKAUDIOFILE"] = sound.string();
  DesktopUser user(box);
  ASSERT_GT(start(user, {song.string(), video.string()}, env), 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("play source: " + song.string()); })) << box.log();
  // A second of the song reached the sound device.
  ASSERT_TRUE(zqtest::waitFor([&] { return heardSamples(sound) > 44100; })) << "the song is not heard\n" << box.log();
  EXPECT_FALSE(mapsGlDriver(user.pid())) << "a GL driver is loaded while only a song plays";

  const auto shown = user.waitReport([](const WidgetReport& r) { return !r.windows.empty(); });
  ASSERT_TRUE(shown);
  ASSERT_TRUE(DesktopUser::activate(shown->windows.front().id));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  ASSERT_TRUE(DesktopUser::key("ctrl+Right"));
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("play source: " + video.string()); }))
      << "Ctrl+Right did not play the video\n" << box.log();
  zqtest::ScreenGrab grab(box);
  int bars = 0;
  EXPECT_TRUE(watchScreen([&] {
    zqtest::WindowRect now;
    if (!zqtest::findWindow(user.pid(), &now)) return false;
    bars = colouredPixels(grab.grab(), now);
    return bars > 500;
  })) << "the video's picture never showed after the song: " << bars << " coloured pixels\n" << box.log();
  user.shot(std::string("video-after-song-") + (canvas.empty() ? "default-" : "gl-") + GetParam().name);
  endPlayer(user);
}

TEST_P(SoundThenVideoDesktop, ASongPlaysWithoutGlAndTheVideoAfterItShowsItsPicture) { songThenVideo({}); }

// The GL widget path a GPU machine takes, made only when the video comes.
TEST_P(SoundThenVideoDesktop, OnTheGlWidgetTheVideoAfterASongShowsItsPicture) {
  songThenVideo({{"QUORVEL_CANVAS", "gl"}});
}

INSTANTIATE_TEST_SUITE_P(Languages, SoundThenVideoDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
