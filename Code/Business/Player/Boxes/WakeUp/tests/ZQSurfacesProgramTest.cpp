// The whole program under the test's X server, driven with a real pointer and keys: over a
// playing window the control bar fades once the pointer rests and comes back when it moves; a
// double click on the video fills the screen and Esc gives the old frame back; the tool button
// opens its popover below it with the capture and A-B loop rows, and the bar stays while it is open.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QImage>

#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"

namespace {

using zqtest::PlayerSandbox;
using zqtest::WindowRect;

// A red picture with sound and a small moving patch in its top-left corner: wherever the
// controls are not drawn the lower part of the screen is red, and the patch shows playback.
std::filesystem::path makeRedClip(const PlayerSandbox& box) {
  const auto clip = box.root() / "red.mp4";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
      "'color=c=red:s=640x360:r=25:d=60[bg];testsrc2=s=160x90:r=25:d=60[fg];[bg][fg]overlay=20:20[out0]' "
      "-f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
      "-shortest '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

using Screen = zqtest::ScreenGrab;

// Whether nearly every pixel of the area is the clip's red (the controls drawn there are not).
bool isRed(const QImage& image, const QRect& area) {
  if (image.isNull()) return false;
  long red = 0, all = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      ++all;
      if (c.red() > 200 && c.green() < 50 && c.blue() < 50) ++red;
    }
  }
  return all > 0 && red * 1000 >= all * 995;
}

// Polls the screen until the area turns red (or stops being red).
bool areaBecomes(Screen& screen, const QRect& area, bool red) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (isRed(screen.grab(), area) == red) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// Whether the area changes between two shots a little apart.
bool areaMoves(Screen& screen, const QRect& area) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const QImage first = screen.grab();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const QImage second = screen.grab();
    if (!first.isNull() && !second.isNull() && first.copy(area) != second.copy(area)) return true;
  }
  return false;
}

// The band of the control bar along the window's bottom.
QRect barBand(const WindowRect& w) { return QRect(w.x + 4, w.y + w.height - 70, w.width - 8, 60); }

class SurfacesProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    clip_ = makeRedClip(box_);
    ASSERT_FALSE(clip_.empty()) << "ffmpeg could not make the clip";
    player_ = zqtest::startPlayer(box_, {clip_.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(player_, 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box_.logHas("[EngineBox]onVideoHeader"); })) << box_.log();
    // The window fits itself to the picture after its header: its frame counts once that has settled.
    ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box_, player_, &window_); })) << box_.log();
  }
  void TearDown() override {
    if (player_ > 0) {
      ::kill(player_, SIGTERM);
      int status = 0;
      EXPECT_TRUE(zqtest::waitExit(player_, &status));
    }
    EXPECT_FALSE(box_.logHas("[EngineBox]onPlayFailed")) << box_.log();
  }
  QPoint videoPoint(int dx = 0) const { return {window_.x + window_.width / 2 + dx, window_.y + window_.height / 3}; }

  PlayerSandbox box_;
  std::filesystem::path clip_;
  pid_t player_ = -1;
  WindowRect window_;
};

TEST_F(SurfacesProgram, TheBarFadesOverAPlayingWindowWhileThePointerRestsAndReturnsOnAMove) {
  Screen screen(box_);
  ASSERT_TRUE(zqtest::pointerTo(videoPoint().x(), videoPoint().y(), false));
  EXPECT_TRUE(areaBecomes(screen, barBand(window_), false)) << "the bar shows while the pointer moves";
  EXPECT_TRUE(areaBecomes(screen, barBand(window_), true)) << "the bar fades once the pointer rests";
  // A bare move, no button held, brings it back.
  ASSERT_TRUE(zqtest::pointerTo(videoPoint(30).x(), videoPoint(30).y(), false));
  EXPECT_TRUE(areaBecomes(screen, barBand(window_), false)) << "a move brings the bar back";
  EXPECT_TRUE(areaBecomes(screen, barBand(window_), true)) << "and it fades again";
}

TEST_F(SurfacesProgram, ADoubleClickFillsTheScreenAndEscGivesTheFrameBack) {
  const WindowRect before = window_;
  ASSERT_TRUE(zqtest::pointerTo(videoPoint().x(), videoPoint().y(), false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(std::system("xdotool click --repeat 2 --delay 80 1") == 0);
  WindowRect full;
  EXPECT_TRUE(zqtest::waitFor([&] {
    return zqtest::findWindow(player_, &full) && full.x == 0 && full.y == 0 && full.width == 1600 &&
           full.height == 1000;
  })) << "the window covers the screen, now " << full.x << "," << full.y << " " << full.width << "x" << full.height;
  ASSERT_TRUE(zqtest::pressKey("Escape"));
  WindowRect after;
  EXPECT_TRUE(zqtest::waitFor([&] {
    return zqtest::findWindow(player_, &after) && after.x == before.x && after.y == before.y &&
           after.width == before.width && after.height == before.height;
  })) << "Esc gives the old frame back, now " << after.x << "," << after.y << " " << after.width << "x"
      << after.height << ", before " << before.x << "," << before.y << " " << before.width << "x" << before.height;
  // The patch of the clip lies in the picture's top-left corner, 20 to 180 of 640 across.
  Screen screen(box_);
  const QRect patch(after.x + after.width * 40 / 640, after.y + after.height * 40 / 360, after.width * 100 / 640,
                    after.height * 50 / 360);
  EXPECT_TRUE(areaMoves(screen, patch)) << "the double click neither paused nor left the medium paused";
}

TEST_F(SurfacesProgram, TheToolButtonOpensItsPopoverBelowItWithTheLoopAndCastRows) {
  Screen screen(box_);
  // The tool button stands second from the right end of the bar, 24 points above the bottom.
  const int buttonX = window_.x + window_.width - 74;
  const int buttonY = window_.y + window_.height - 24;
  ASSERT_TRUE(zqtest::pointerTo(buttonX, buttonY, true));
  EXPECT_TRUE(zqtest::waitFor([&] { return box_.logHas("popover shown with 7 rows"); }))
      << "the screenshot and GIF rows, the loop's divider and switch, the cast row and the renderer's divider and "
         "row while playing\n"
      << box_.log();
  std::vector<WindowRect> windows;
  EXPECT_TRUE(zqtest::waitFor([&] {
    windows = zqtest::windowsOf(player_);
    return windows.size() >= 2;
  })) << "the popover is a window of its own";
  bool below = false;
  for (const auto& w : windows) below = below || (w.y > buttonY && w.width < window_.width);
  EXPECT_TRUE(below) << "the popover opens below the button";
  // While it is open the bar stays, though the pointer rests.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_FALSE(isRed(screen.grab(), barBand(window_))) << "the open popover holds the controls";
}

}  // namespace
