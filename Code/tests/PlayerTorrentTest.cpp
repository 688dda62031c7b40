// The whole program with a torrent, in a private network namespace under the test's X server: a
// .torrent file given on the command line opens the download dialog, "Download now" plays its movie
// while it downloads from a seeder of the test's own, and the right-side download view shows the task
// with a progress bar that grows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"
#include "zqtest/TorrentSeeder.h"

namespace {

bool g_inNamespace = false;

// A green picture with grain, so that it weighs a few megabytes; its index after the media, as the
// ffmpeg command line writes an mp4 by default.
std::string makeMovie(const std::filesystem::path& file) {
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi "
      "-i 'color=c=0x00c000:s=640x360:r=25:d=30,noise=alls=12:allf=t' "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -b:v 600k -minrate 600k -maxrate 600k -bufsize 600k '" +
      file.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isGreen(const QColor& c) { return c.green() > 130 && c.red() < 90 && c.blue() < 90; }
// The task row's progress bar colour.
bool isBarBlue(const QColor& c) { return std::abs(c.red() - 0x20) < 24 && std::abs(c.green() - 0x8e) < 24 && c.blue() > 220; }

// The longest progress bar in the download view at the window's right: a run of the bar's colour at
// least 16 pixels long on two rows in a row (the bar is 3 pixels high; blue texts are not); 0 when none.
int longestBar(const QImage& screen, const zqtest::WindowRect& w) {
  const int left = std::max(0, w.x + w.width - 440), right = std::min(screen.width(), w.x + w.width);
  const auto runOn = [&](int y) {
    int best = 0, run = 0;
    for (int x = left; x < right; ++x) {
      run = isBarBlue(screen.pixelColor(x, y)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  };
  int best = 0;
  for (int y = std::max(0, w.y); y + 1 < std::min(screen.height(), w.y + w.height); ++y) {
    const int bar = std::min(runOn(y), runOn(y + 1));
    if (bar >= 16) best = std::max(best, bar);
  }
  return best;
}

// The share of green pixels in a band down the left of the window, which the side view leaves free.
double greenShare(const QImage& screen, const zqtest::WindowRect& w) {
  int green = 0, all = 0;
  for (int y = w.y + w.height / 4; y < w.y + 3 * w.height / 4; y += 4) {
    for (int x = w.x + w.width / 10; x < w.x + w.width / 3; x += 4) {
      if (x < 0 || y < 0 || x >= screen.width() || y >= screen.height()) continue;
      ++all;
      green += isGreen(screen.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return all ? static_cast<double>(green) / all : 0;
}

// Whether the download view covers the right of the window: dark grey there instead of the movie.
bool viewShown(const QImage& screen, const zqtest::WindowRect& w) {
  int grey = 0, all = 0;
  const int x = w.x + w.width * 9 / 10;
  for (int y = w.y + w.height / 4; y < w.y + 3 * w.height / 4; y += 8) {
    if (x >= screen.width() || y < 0 || y >= screen.height()) continue;
    const QColor c = screen.pixelColor(x, y);
    ++all;
    grey += (c.green() < 90 && std::abs(c.red() - c.green()) < 20 && std::abs(c.blue() - c.green()) < 20) ? 1 : 0;
  }
  return all && grey * 10 > all * 8;
}

// Whether the row is expanded: its file list's lighter ground at the file line, against the view's
// own ground further down.
bool rowExpanded(const QImage& screen, int x, int fileY, int emptyY) {
  if (x < 0 || x >= screen.width() || fileY < 0 || emptyY >= screen.height()) return false;
  return screen.pixelColor(x, fileY).lightness() > screen.pixelColor(x, emptyY).lightness() + 6;
}

}  // namespace

TEST(TorrentProgram, ATorrentFileOnTheCommandLinePlaysWhileItDownloadsAndTheDownloadViewShowsIt) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  zqtest::PlayerSandbox box;
  const auto saveFolder = box.root() / "Downloads";
  std::filesystem::create_directories(saveFolder);
  box.writeDefaults("{\"btDownloadSavePathKey\": \"" + saveFolder.string() + "\"}");
  const std::string movie = makeMovie(box.root() / "green.mp4");
  ASSERT_FALSE(movie.empty()) << "ffmpeg could not make the movie";

  // The seeder's pace, above the movie's rate, plays the movie while it downloads; it is slowed while the
  // test looks at the download view, so that a busy machine cannot finish the download first.
  zqtest::TorrentSeeder seeder;
  zqtest::LoopbackHttpServer tracker;
  tracker.route("/announce", [&seeder](const zqtest::HttpRequest&) {
    zqtest::HttpResponse reply;
    reply.contentType = "text/plain";
    reply.body = seeder.announceReply();
    return reply;
  });
  const std::vector<zqtest::TorrentEntry> entries{{{"green.mp4"}, movie, {}}, {{"notes.txt"}, "two files", {}}};
  const auto torrent = zqtest::writeTorrentFileWithTracker((box.root() / "green.torrent").string(), "green", entries,
                                                           tracker.url("/announce"), 64 * 1024);
  ASSERT_TRUE(seeder.seed(torrent, entries, (box.root() / "seed").string()));
  seeder.setUploadRateLimit(128 * 1024);

  const pid_t player = zqtest::startPlayer(box, {torrent.path}, {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_GT(player, 0);

  // The download dialog (600 x 470), its "Download now" button at the bottom right.
  zqtest::WindowRect dialog;
  ASSERT_TRUE(zqtest::waitFor([&] {
    for (const auto& w : zqtest::windowsOf(player))
      if (w.width == 600 && w.height == 470) return dialog = w, true;
    return false;
  })) << box.log();
  ASSERT_TRUE(zqtest::pointerTo(dialog.x + 600 - 30 - 50, dialog.y + 470 - 18 - 15, true));
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("download torrent: " + torrent.path); })) << box.log();

  // The download view opened at the window's right with the task's row; a click on its name shows its
  // selected files, and a double-click on the movie plays it. A busy machine may still be sliding the
  // view in: each step is tried again until the screen or the log shows it took.
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::settledWindow(player, &window); })) << box.log();
  zqtest::ScreenGrab grab(box);
  // The row's name, 84 points below the window's top and 420 from its right edge; the movie's line
  // 60 points below it once the row is expanded.
  const int headX = window.x + window.width - 420, headY = window.y + 84, fileY = headY + 60;
  int tries = 0;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const QImage screen = grab.grab();
    if (screen.isNull() || !viewShown(screen, window)) return false;
    if (rowExpanded(screen, headX + 200, fileY, window.y + window.height - 120)) return true;
    if (tries++ % 10 == 0) zqtest::pointerTo(headX, headY, true);
    return false;
  })) << box.log();
  tries = 0;
  ASSERT_TRUE(zqtest::waitFor([&] {
    if (box.logHas("onPlayTask startAccessingSecurityScope")) return true;
    if (tries++ % 20 == 0 && zqtest::pointerTo(headX + 60, fileY, false))
      zqtest::runShell("xdotool click --repeat 2 --delay 80 1");
    return false;
  })) << box.log();
  // The movie plays from the torrent stream, not from a finished file.
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  EXPECT_TRUE(box.logHas("torrent://" + torrent.hash + "/0")) << box.log();

  ASSERT_TRUE(zqtest::waitFor([&] { return zqtest::fittedWindow(box, player, &window); })) << box.log();
  // The first picture is on screen.
  double green = 0;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const QImage screen = grab.grab();
    return !screen.isNull() && (green = greenShare(screen, window)) > 0.5;
  })) << "green " << green << "\n" << box.log();
  seeder.setUploadRateLimit(8 * 1024);

  // The download button at the window's right edge, below the playlist's, shows the download view
  // again; it lists the task with its progress bar.
  const int edgeX = window.x + window.width - 15, downloadY = window.y + window.height / 2 + 33;
  // Collapsed again by a click on its name, the row shows its progress bar.
  int firstBar = 0;
  bool completeAtFirstLook = false;
  // Complete when the file on disk holds the whole movie; the view learns it later, at its next poll.
  const auto complete = [&] { return zqtest::readFile(saveFolder / "green" / "green.mp4") == movie; };
  tries = 0;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const QImage screen = grab.grab();
    if (screen.isNull()) return false;
    if (!viewShown(screen, window)) {
      zqtest::pointerTo(edgeX - 40, downloadY, false);  // the edge buttons show while the pointer moves
      zqtest::pointerTo(edgeX, downloadY, true);
      return false;
    }
    if (rowExpanded(screen, headX + 200, fileY, window.y + window.height - 120)) {
      if (tries++ % 10 == 0) zqtest::pointerTo(headX, headY, true);
      return false;
    }
    // Looked at after the shot, a file not yet complete means the bar on the shot was not full.
    firstBar = longestBar(screen, window);
    completeAtFirstLook = complete();
    return firstBar > 0;
  })) << box.log();
  ASSERT_GT(greenShare(grab.grab(), window), 0.5) << "the movie still shows beside the view";
  seeder.setUploadRateLimit(0);

  // Once the download is complete, the bar is full: longer than it was while it downloaded.
  ASSERT_TRUE(zqtest::waitFor(complete)) << box.log();
  int lastBar = firstBar;
  EXPECT_TRUE(zqtest::waitFor([&] {
    const QImage screen = grab.grab();
    if (!screen.isNull()) lastBar = std::max(lastBar, longestBar(screen, window));
    return completeAtFirstLook || lastBar > firstBar;
  })) << "bar " << firstBar << " -> " << lastBar;
  EXPECT_FALSE(completeAtFirstLook) << "the download ended before the view was looked at";

  if (const char* keep = std::getenv("ZQ_TORRENT_SCREENSHOT"); keep && *keep) {
    const QImage screen = grab.grab();
    if (!screen.isNull()) screen.save(QString::fromUtf8(keep));
  }
  ::kill(player, SIGTERM);
  int status = 0;
  EXPECT_TRUE(zqtest::waitExit(player, &status));
}

int main(int argc, char** argv) {
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) std::fprintf(stderr, "torrent program test skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
