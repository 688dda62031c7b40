// The whole program managing a torrent download, in a private network namespace under the test's X
// server: a magnet link typed into the address field opens the download dialog with the torrent's
// files, two chosen files download from a seeder of the test's own while the task list shows the
// task's progress to the end, and deleting the task after its question removes it and its files.
// With ZQ_SCREENSHOT_DIR set, the screen with the dialog and with the panel is saved there as
// "torrent-dialog.png" and "torrent-panel.png".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>

#include "zqtest/NetNamespace.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/ScreenGrab.h"
#include "zqtest/TorrentSeeder.h"

namespace fs = std::filesystem;

namespace {

bool g_inNamespace = false;

using zqtest::randomBytes;

std::optional<std::string> run(const std::string& command) { return zqtest::runShell(command); }

// Sizes are whole pieces, so that no piece of a chosen file reaches into a file left out.
const std::vector<zqtest::TorrentEntry> kEntries{{{"clip.mp4"}, randomBytes(4 * 16384, 1), {}},
                                                 {{"notes.txt"}, randomBytes(2 * 16384, 2), {}},
                                                 {{"cover.jpg"}, randomBytes(3 * 16384, 3), {}},
                                                 {{"song.mp3"}, randomBytes(2 * 16384, 4), {}}};

bool focus(const std::string& windowId) {
  return run("timeout 5 xdotool windowfocus --sync " + windowId).has_value();
}

bool focusPlayer(pid_t pid, zqtest::WindowRect* rect) {
  if (!zqtest::waitFor([&] { return zqtest::settledWindow(pid, rect) && rect->width > 0; })) return false;
  return zqtest::waitFor([&] {
    const auto id = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    return id && !id->empty() && focus(*id);
  });
}

bool windowOfSize(pid_t pid, int width, int height, zqtest::WindowRect* found) {
  for (const auto& rect : zqtest::windowsOf(pid)) {
    if (rect.width == width && rect.height == height) {
      *found = rect;
      return true;
    }
  }
  return false;
}

// The X window id of the process's visible window at that place.
std::optional<std::string> windowIdAt(pid_t pid, const zqtest::WindowRect& rect) {
  const auto ids = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
  if (!ids) return std::nullopt;
  std::stringstream list(*ids);
  for (std::string id; std::getline(list, id);) {
    const auto geometry = run("xdotool getwindowgeometry --shell " + id + " 2>/dev/null | tr '\\n' ' '");
    if (!geometry) continue;
    const std::string want = "X=" + std::to_string(rect.x) + " Y=" + std::to_string(rect.y) +
                             " WIDTH=" + std::to_string(rect.width) + " HEIGHT=" + std::to_string(rect.height);
    if (geometry->find(want) != std::string::npos) return id;
  }
  return std::nullopt;
}

// A point inside the address field, the widest white box of the window: its right part, halfway
// down, past the placeholder text.
bool addressField(const QImage& screen, const zqtest::WindowRect& window, int* x, int* y) {
  const auto white = [&](int col, int row) {
    return col >= 0 && row >= 0 && col < screen.width() && row < screen.height() && screen.pixel(col, row) == 0xFFFFFFFF;
  };
  int best = 0, top = 0, right = 0;
  for (int row = window.y; row < window.y + window.height; ++row) {
    int runStart = -1;
    for (int col = window.x; col <= window.x + window.width; ++col) {
      const bool on = col < window.x + window.width && white(col, row);
      if (on && runStart < 0) runStart = col;
      if (!on && runStart >= 0) {
        if (col - runStart > best) best = col - runStart, top = row, right = col;
        runStart = -1;
      }
    }
  }
  if (best < 100) return false;
  *x = right - 15;
  int bottom = top;
  while (white(*x, bottom + 1)) ++bottom;
  *y = (top + bottom) / 2;
  return bottom - top >= 10;
}

// A task row's progress bar: a horizontal stretch of the bar's blue inside the panel.
struct Bar {
  int left = 0, right = 0, y = 0;  // right is one past the last blue pixel
  bool full = false;               // no grey track is left after the blue
};

bool blue(QRgb p) { return qRed(p) < 80 && qGreen(p) > 110 && qGreen(p) < 175 && qBlue(p) > 210; }
int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

std::vector<Bar> progressBars(const QImage& screen, const zqtest::WindowRect& window) {
  std::vector<Bar> bars;
  const int from = std::max(window.x, window.x + window.width - 450);
  const int to = std::min(screen.width(), window.x + window.width);
  for (int row = window.y + 5; row < std::min(screen.height(), window.y + window.height); ++row) {
    int left = -1, bestLeft = 0, bestRight = 0;
    for (int col = from; col <= to; ++col) {
      const bool on = col < to && blue(screen.pixel(col, row));
      if (on && left < 0) left = col;
      if (!on && left >= 0) {
        if (col - left > bestRight - bestLeft) bestLeft = left, bestRight = col;
        left = -1;
      }
    }
    if (bestRight - bestLeft < 60) continue;
    // Three lines of one bar count once, by their middle line.
    if (!bars.empty() && row - bars.back().y <= 2 && std::abs(bars.back().left - bestLeft) <= 1) continue;
    Bar bar{bestLeft, bestRight, row + 1, true};
    for (int dx = 1; dx <= 3 && bestRight + dx < to; ++dx) {
      // The track is lighter than the panel above it.
      if (distance(screen.pixel(bestRight + dx, row + 1), screen.pixel(bestRight + dx, row - 5)) > 15) bar.full = false;
    }
    bars.push_back(bar);
  }
  return bars;
}

void keepScreen(const QImage& shot, const std::string& name) {
  const char* dir = std::getenv("ZQ_SCREENSHOT_DIR");
  if (dir && *dir && !shot.isNull()) {
    EXPECT_TRUE(shot.save(QString::fromStdString((fs::path(dir) / name).string())));
  }
}

bool holds(const fs::path& p, const std::string& contents) { return zqtest::readFile(p) == contents; }

// Ends the player when a failed step leaves the test early.
struct PlayerGuard {
  pid_t pid = 0;
  ~PlayerGuard() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    zqtest::waitExit(pid, &status);
  }
};

}  // namespace

TEST(PlayerTorrentDownload, AMagnetInTheAddressFieldDownloadsTheChosenFilesAndDeletingRemovesThem) {
  if (!g_inNamespace) GTEST_SKIP() << "no private network namespace";
  zqtest::PlayerSandbox box;
  const fs::path downloads = box.root() / "downloads";
  fs::create_directories(downloads);
  box.writeDefaults(R"({"btDownloadSavePathKey": ")" + downloads.string() + R"("})");
  zqtest::TorrentSeeder seeder;
  const auto torrent = zqtest::writeTorrentFile((box.root() / "holiday.torrent").string(), "holiday", kEntries);
  ASSERT_TRUE(seeder.seed(torrent, kEntries, (box.root() / "seed").string()));

  const pid_t player =
      zqtest::startPlayer(box, {}, {{"SDL_AUDIODRIVER", "dummy"}, {"ZQ_BT_TEST_PEERS", seeder.endpoint()}});
  ASSERT_GT(player, 0);
  PlayerGuard guard{player};
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(focusPlayer(player, &window));
  zqtest::ScreenGrab grab(box);

  // The address field, clicked and typed into as a user pastes a link, then Return.
  int fieldX = 0, fieldY = 0;
  ASSERT_TRUE(zqtest::waitFor([&] { return addressField(grab.grab(), window, &fieldX, &fieldY); }))
      << "no address field on the start screen";
  ASSERT_TRUE(zqtest::pointerTo(fieldX, fieldY, true));
  ASSERT_TRUE(run("xdotool type --delay 5 '" + torrent.magnet() + "'").has_value());
  ASSERT_TRUE(zqtest::pressKey("Return"));

  // The metadata comes from the seeder and the dialog shows the four files, the video ticked.
  zqtest::WindowRect dialog;
  ASSERT_TRUE(zqtest::waitFor([&] { return windowOfSize(player, 600, 470, &dialog); })) << box.log();
  EXPECT_TRUE(box.logHas("parse magnetUri")) << box.log();
  const auto dialogId = windowIdAt(player, dialog);
  ASSERT_TRUE(dialogId);
  ASSERT_TRUE(zqtest::waitFor([&] { return focus(*dialogId); }));
  // The second row, "notes", joins the video: the table starts 164 points down, 24 a row.
  ASSERT_TRUE(zqtest::pointerTo(dialog.x + 200, dialog.y + 164 + 24 + 12, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keepScreen(grab.grab(), "torrent-dialog.png");
  // Download now.
  ASSERT_TRUE(zqtest::pointerTo(dialog.x + 600 - 30 - 50, dialog.y + 470 - 18 - 15, true));
  EXPECT_TRUE(zqtest::waitFor([&] { return !windowOfSize(player, 600, 470, &dialog); })) << "the dialog stays";

  // Exactly the two chosen files arrive, and the task's row in the panel fills its bar.
  const fs::path folder = downloads / "holiday";
  // The seeder is kept through the metadata's arrival: the chosen files come at once, not a minute later.
  ASSERT_TRUE(zqtest::waitFor([&] {
    return holds(folder / "clip.mp4", kEntries[0].contents) && holds(folder / "notes.txt", kEntries[1].contents);
  })) << box.log();
  EXPECT_FALSE(fs::exists(folder / "cover.jpg"));
  EXPECT_FALSE(fs::exists(folder / "song.mp3"));
  // The same full bar in two looks in a row: while the panel still slides in, the bar stands elsewhere.
  std::vector<Bar> bars;
  std::vector<Bar> previous;
  QImage panelShot;
  const bool full = zqtest::waitFor([&] {
    panelShot = grab.grab();
    previous = bars;
    bars = progressBars(panelShot, window);
    return bars.size() == 1 && bars[0].full && previous.size() == 1 && previous[0].left == bars[0].left &&
           previous[0].right == bars[0].right && previous[0].y == bars[0].y;
  });
  keepScreen(panelShot, "torrent-panel.png");
  ASSERT_TRUE(full) << "the task row's bar is not full; bars seen: " << bars.size();

  // The delete button, left of the state button at the row's top right; then the question, confirmed.
  const auto before = zqtest::windowsOf(player).size();
  ASSERT_TRUE(zqtest::pointerTo(bars[0].right - 28, bars[0].y - 38, true));
  zqtest::WindowRect question;
  ASSERT_TRUE(zqtest::waitFor([&] {
    const auto windows = zqtest::windowsOf(player);
    if (windows.size() <= before) return false;
    for (const auto& rect : windows)
      if (rect.width != window.width || rect.height != window.height) question = rect;
    return question.width > 0;
  })) << "no delete question";
  const auto questionId = windowIdAt(player, question);
  ASSERT_TRUE(questionId);
  ASSERT_TRUE(zqtest::waitFor([&] { return focus(*questionId); }));
  ASSERT_TRUE(zqtest::pressKey("Return"));
  EXPECT_TRUE(zqtest::waitFor([&] { return !fs::exists(folder / "clip.mp4") && !fs::exists(folder / "notes.txt"); }))
      << box.log();
  EXPECT_TRUE(zqtest::waitFor([&] { return progressBars(grab.grab(), window).empty(); })) << "the row stays";
  EXPECT_TRUE(box.logHas("delete task: " + torrent.hash)) << box.log();

  ::kill(player, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(player, &status));
  guard.pid = 0;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

int main(int argc, char** argv) {
  // The namespace comes first, before any thread exists: the player started later inherits it.
  std::string why;
  g_inNamespace = zqtest::enterPrivateNetNamespace(&why);
  if (!g_inNamespace) std::fprintf(stderr, "torrent download program test skipped: %s\n", why.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
