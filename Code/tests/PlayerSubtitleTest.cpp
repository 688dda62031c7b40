// The whole player under an X server: a clip whose own subtitle track shows over the playing
// picture, seen in a screenshot of the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

// Red text pixels inside the lower half of a window on a screenshot.
int redTextPixels(const std::string& screenshot, const zqtest::WindowRect& window) {
  QImage image(QString::fromStdString(screenshot));
  if (image.isNull()) return -1;
  int count = 0;
  for (int y = window.y + window.height / 2; y < window.y + window.height && y < image.height(); ++y)
    for (int x = window.x; x < window.x + window.width && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) ++count;
    }
  return count;
}

TEST(PlayerSubtitles, ThePlayingClipShowsItsSubtitleTrack) {
  PlayerSandbox box;
  const auto cues = box.root() / "cues.srt";
  std::ofstream(cues) << "1\n00:00:00,200 --> 00:00:59,000\n<font color=\"#FF0000\">Red words on the picture</font>\n\n";
  const auto clip = box.root() / "clip.mkv";
  const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=640x360:r=25:d=60 -i '" +
                           cues.string() + "' -map 0:v -map 1:s -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:s srt '" +
                           clip.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
  pid_t player = zqtest::startPlayer(box, {clip.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]play source: " + clip.string()); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::findWindow(player, &window) && window.width > 0; }));
  const std::string shot = (box.root() / "screen.png").string();
  int red = 0;
  EXPECT_TRUE(zqtest::waitFor([&] {
    if (!zqtest::findWindow(player, &window) || !zqtest::saveScreen(shot)) return false;
    red = redTextPixels(shot, window);
    return red > 50;
  })) << "no subtitle on the screen: " << red << " red pixels in the lower half of the window";
  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
}

}  // namespace
