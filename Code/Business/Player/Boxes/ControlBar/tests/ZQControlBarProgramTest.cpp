// The whole program under the test's X server, driven with a real pointer: a click on the control
// bar's play/pause button freezes the picture and the progress, the Right arrow then seeks while
// paused, and a second click lets both run on.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QImage>

#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::PlayerSandbox;
using zqtest::WindowRect;

// A moving test picture (it changes on every frame) with sound, long enough never to end here.
std::filesystem::path makeClip(const PlayerSandbox& box) {
  const auto clip = box.root() / "moving.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=25:d=40 "
      "-f lavfi -i sine=frequency=440:duration=40 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
      "-shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

using Screen = zqtest::ScreenGrab;

bool sameIn(const QImage& a, const QImage& b, const QRect& area) { return a.copy(area) == b.copy(area); }

// Waits until two shots taken a little apart show the area changing (or, when asked, still).
bool areaSettles(Screen& screen, const QRect& area, bool moving) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const QImage first = screen.grab();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const QImage second = screen.grab();
    if (first.isNull() || second.isNull()) return false;
    if (sameIn(first, second, area) != moving) return true;
  }
  return false;
}

}  // namespace

TEST(ControlBarProgram, AClickOnPlayPausePausesAndResumes) {
  PlayerSandbox box;
  const auto clip = makeClip(box);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  pid_t player = zqtest::startPlayer(box, {clip.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();

  WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &window); })) << "no player window";
  // The bar spans the window's bottom; its play/pause button sits centred, 24 px above the bottom.
  const int buttonX = window.x + window.width / 2;
  const int buttonY = window.y + window.height - 24;
  // Over the video, clear of the bar; and the bar's progress slider above the button row.
  const QRect video(window.x + window.width / 4, window.y + window.height / 4, window.width / 2, window.height / 3);
  const QRect progress(window.x + 10, window.y + window.height - 61, window.width - 20, 29);

  Screen screen(box);
  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, false));
  ASSERT_TRUE(areaSettles(screen, video, true)) << "the clip plays before the click";

  // A click in the bar's band between the stop and previous buttons is no click on the video.
  ASSERT_TRUE(zqtest::pointerTo(buttonX - 66, buttonY, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(areaSettles(screen, video, true)) << "a click on the bar's blank band does not pause";

  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, true));
  EXPECT_TRUE(areaSettles(screen, video, false)) << "the picture stops after the click";
  {
    const QImage first = screen.grab();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const QImage second = screen.grab();
    EXPECT_TRUE(sameIn(first, second, video)) << "the picture stays still while paused";
    EXPECT_TRUE(sameIn(first, second, progress)) << "the progress stays still while paused";
    if (const char* keep = ::getenv("ZQ_CONTROL_BAR_SCREENSHOT"); keep && *keep)
      second.save(QString::fromUtf8(keep));
  }

  // The Right arrow seeks while paused: the slider moves and the picture at the new place is drawn.
  {
    const QImage before = screen.grab();
    ASSERT_TRUE(zqtest::pressKey("Right"));
    bool moved = false;
    for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const QImage after = screen.grab();
      moved = !after.isNull() && !sameIn(before, after, progress) && !sameIn(before, after, video);
    }
    EXPECT_TRUE(moved) << "a seek while paused shows its place";
    EXPECT_TRUE(areaSettles(screen, video, false)) << "and playback stays paused";
  }

  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, true));
  EXPECT_TRUE(areaSettles(screen, video, true)) << "a second click plays on";
  EXPECT_TRUE(areaSettles(screen, progress, true)) << "the progress moves again";

  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
  EXPECT_FALSE(box.logHas("[EngineBox]onPlayFailed")) << box.log();
}
