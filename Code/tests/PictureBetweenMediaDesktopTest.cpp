// The picture between two media in the whole program under a window manager: when the next entry of the
// list is a song, the video's last picture leaves the window as the song starts. Judged by the screen's
// pixels in the middle of the window, where the video's colour bars were.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <string>

#include "zqtest/DesktopTest.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::WidgetReport;
namespace fs = std::filesystem;
using zqtest::colouredPixels;
using zqtest::watchScreen;

class PictureBetweenMediaDesktop : public zqtest::DesktopTest {};

TEST_P(PictureBetweenMediaDesktop, ASongAfterAVideoClearsThePicture) {
  PlayerSandbox box;
  const fs::path folder = box.root() / "media";
  fs::create_directories(folder);
  const std::string song = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=30 "
                           "-c:a aac '" + (folder / "b-song.m4a").string() + "'";
  ASSERT_EQ(std::system(song.c_str()), 0);
  DesktopUser user(box);
  zqtest::WindowRect picture;
  const unsigned long window = startPlaying(user, box, "media/a-video.mp4", &picture);
  ASSERT_GT(window, 0u);
  ASSERT_TRUE(DesktopUser::activate(window));
  ASSERT_TRUE(user.waitReport([](const WidgetReport& r) { return !r.windows.empty() && r.windows.front().has('a'); }));
  zqtest::ScreenGrab grab(box);
  ASSERT_TRUE(watchScreen([&] { return colouredPixels(grab.grab(), picture) > 500; }))
      << "the video's picture never showed";

  const size_t sources = zqtest::occurrences(box.log(), "play source: ");
  ASSERT_TRUE(DesktopUser::key("ctrl+Right"));
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "play source: ") > sources; }))
      << "Ctrl+Right did not play the song\n" << box.log();
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("b-song.m4a"); }));
  int left = -1;
  EXPECT_TRUE(watchScreen([&] {
    zqtest::WindowRect now;
    if (!zqtest::findWindow(user.pid(), &now)) return false;
    left = colouredPixels(grab.grab(), now);
    return left >= 0 && left < 20;
  })) << "the video's last picture stays while the song plays: " << left << " coloured pixels";
  user.shot(std::string("song-after-video-") + GetParam().name);
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, PictureBetweenMediaDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace
