// What a sound-only medium shows in the whole program under a window manager: its cover art when the
// file carries one, else the window's backdrop; the next video takes the picture again. The list runs
// video -> song with a cover -> song with another cover -> song without one -> video, each step by
// Ctrl+Right as the user advances, and each judged by the screen's pixels in the middle of the window.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;
using zqtest::watchScreen;

class AudioCoverDesktop : public zqtest::DesktopTest {};

// What the middle third of the window shows, sampled every other pixel.
struct Middle {
  int samples = 0;
  int coloured = 0;  // strongly coloured: the test pattern's bars or a cover
  int near = 0;      // within a small distance of the asked colour
};

Middle lookAtMiddle(const QImage& screen, const zqtest::WindowRect& w, QColor asked, int tolerance = 40) {
  Middle m;
  for (int y = w.y + w.height / 3; y < w.y + 2 * w.height / 3; y += 2)
    for (int x = w.x + w.width / 3; x < w.x + 2 * w.width / 3; x += 2) {
      if (!screen.rect().contains(x, y)) continue;
      const QColor c = screen.pixelColor(x, y);
      ++m.samples;
      const int high = std::max({c.red(), c.green(), c.blue()}), low = std::min({c.red(), c.green(), c.blue()});
      if (high - low > 120) ++m.coloured;
      if (std::abs(c.red() - asked.red()) + std::abs(c.green() - asked.green()) + std::abs(c.blue() - asked.blue()) < tolerance)
        ++m.near;
    }
  return m;
}

void makeSong(const fs::path& file, const char* codec, const char* coverColour) {
  std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=300 ";
  if (coverColour)
    make += std::string("-f lavfi -i color=c=") + coverColour + ":s=320x320:d=1 -frames:v 1 -map 0 -map 1 -c:v mjpeg "
            "-disposition:v attached_pic ";
  make += std::string("-c:a ") + codec + " '" + file.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

TEST_P(AudioCoverDesktop, SongsShowTheirCoverOrTheBackdropAndTheNextVideoTakesThePicture) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  struct Song {
    const char* name;
    const char* codec;
    const char* cover;  // the cover's colour as ffmpeg names it; none for a song without one
    QColor shown;       // what the middle of the window shows while it plays
    int tolerance;      // summed over the three channels: a cover goes through JPEG, the backdrop is drawn
  };
  const QColor backdrop("#0c0c10");
  const Song songs[] = {
      {"b-orange.mp3", "libmp3lame", "0xff8000", QColor(0xff, 0x80, 0x00), 60},
      {"c-cyan.m4a", "aac", "0x00c8ff", QColor(0x00, 0xc8, 0xff), 60},
      {"d-plain.flac", "flac", nullptr, backdrop, 12},
  };
  for (const auto& song : songs) ASSERT_NO_FATAL_FAILURE(makeSong(folder / song.name, song.codec, song.cover));
  // The last entry of the list: a second video after the songs.
  const std::string video = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=30 "
                            "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac "
                            "-shortest '" + (folder / "e-video.mp4").string() + "'";
  ASSERT_EQ(std::system(video.c_str()), 0);

  DesktopUser user(box);
  zqtest::WindowRect picture;
  const unsigned long window = startPlaying(user, box, "media/a-video.mp4", &picture);
  ASSERT_GT(window, 0u);
  ASSERT_TRUE(DesktopUser::activate(window));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  zqtest::ScreenGrab grab(box);
  ASSERT_TRUE(watchScreen([&] { return lookAtMiddle(grab.grab(), picture, backdrop).coloured > 500; }))
      << "the video's picture never showed";

  auto advance = [&](const std::string& name) {
    const size_t sources = zqtest::occurrences(box.log(), "play source: ");
    ASSERT_TRUE(DesktopUser::key("ctrl+Right"));
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "play source: ") > sources; }))
        << "Ctrl+Right did not play " << name << "\n" << box.log();
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas(name); })) << box.log();
  };
  for (const auto& song : songs) {
    SCOPED_TRACE(song.name);
    ASSERT_NO_FATAL_FAILURE(advance(song.name));
    Middle seen;
    EXPECT_TRUE(watchScreen([&] {
      zqtest::WindowRect now;
      if (!zqtest::findWindow(user.pid(), &now)) return false;
      seen = lookAtMiddle(grab.grab(), now, song.shown, song.tolerance);
      // The whole middle shows the cover's colour, or the backdrop with nothing coloured left of the video.
      return seen.samples > 0 && seen.near > seen.samples * 9 / 10 && (song.cover || seen.coloured == 0);
    })) << song.name << ": " << seen.near << " of " << seen.samples << " samples near the expected colour, "
        << seen.coloured << " strongly coloured";
    user.shot(std::string("audio-") + song.name + "-" + GetParam().name);
  }

  ASSERT_NO_FATAL_FAILURE(advance("e-video.mp4"));
  Middle seen;
  EXPECT_TRUE(watchScreen([&] {
    zqtest::WindowRect now;
    if (!zqtest::findWindow(user.pid(), &now)) return false;
    seen = lookAtMiddle(grab.grab(), now, backdrop);
    return seen.coloured > 500;
  })) << "the video after the songs shows no picture: " << seen.coloured << " coloured samples";
  user.shot(std::string("audio-then-video-") + GetParam().name);
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, AudioCoverDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
