// The player on a desktop, driven through the X server as a user drives it: the application
// menu's shortcuts, the context menu, the window title, several files at once and a second
// launch that hands its files to the running window.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

// A shell command's standard output, trimmed; none when it fails.
std::optional<std::string> run(const std::string& command) { return zqtest::runShell(command); }

// The X id of the player's largest visible window.
std::string mainWindowId(pid_t pid) {
  const auto ids = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
  if (!ids) return {};
  std::string best;
  long bestArea = -1;
  size_t start = 0;
  while (start < ids->size()) {
    size_t end = ids->find('\n', start);
    if (end == std::string::npos) end = ids->size();
    const std::string id = ids->substr(start, end - start);
    start = end + 1;
    const auto shape = run("xdotool getwindowgeometry --shell " + id);
    if (!shape) continue;
    long w = 0, h = 0;
    const auto wp = shape->find("WIDTH="), hp = shape->find("HEIGHT=");
    if (wp != std::string::npos) w = std::atol(shape->c_str() + wp + 6);
    if (hp != std::string::npos) h = std::atol(shape->c_str() + hp + 7);
    if (w * h > bestArea) {
      bestArea = w * h;
      best = id;
    }
  }
  return best;
}

std::string windowTitle(const std::string& id) { return run("xdotool getwindowname " + id).value_or(""); }

std::filesystem::path makeClip(const PlayerSandbox& box, const std::string& name, const std::string& colour) {
  const auto clip = box.root() / name;
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=" + colour +
                              ":s=320x240:r=25:d=20 -c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

// Gives the player's window the keyboard focus, as a window manager would on a click, and points
// at its middle.
bool focusWindow(pid_t pid, zqtest::WindowRect* rect) {
  if (!zqtest::waitFor([&] { return zqtest::findWindow(pid, rect) && rect->width > 0; })) return false;
  // A window just found may not be mapped yet: the focus is asked again until the server takes it.
  const bool focused = zqtest::waitFor([&] {
    const std::string id = mainWindowId(pid);
    return !id.empty() && run("timeout 5 xdotool windowfocus --sync " + id).has_value();
  });
  if (!focused || !zqtest::findWindow(pid, rect)) return false;
  return zqtest::pointerTo(rect->x + rect->width / 2, rect->y + rect->height / 2, false);
}

// The file URLs of the stored playlist, decoded from the defaults file.
std::vector<std::string> storedPlaylist(const PlayerSandbox& box) {
  const auto file = box.root() / "config/org.quorvel.QuorvelPlayerForMac/PlayList.json";
  const QJsonDocument list = QJsonDocument::fromJson(QByteArray::fromStdString(zqtest::readFile(file)));
  std::vector<std::string> urls;
  for (const QJsonValue& item : list.array()) urls.push_back(item.toObject().value("fileURL").toString().toStdString());
  return urls;
}

std::string fileURL(const std::filesystem::path& path) { return "file://" + path.string(); }

std::vector<std::string> recentDocuments(const PlayerSandbox& box) {
  const auto file = box.root() / "config/org.quorvel.QuorvelPlayerForMac/org.quorvel.QuorvelPlayerForMac.json";
  const QJsonDocument defaults = QJsonDocument::fromJson(QByteArray::fromStdString(zqtest::readFile(file)));
  std::vector<std::string> list;
  for (const QJsonValue& entry : defaults.object().value("recentDocuments").toArray()) {
    list.push_back(entry.toString().toStdString());
  }
  return list;
}

int endPlayer(pid_t player) {
  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
  return status;
}

TEST(PlayerDesktop, CtrlOShowsTheOpenPanelAndCtrlQQuitsCleanly) {
  PlayerSandbox box;
  pid_t player = zqtest::startPlayer(box, {});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); }));
  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(player, &window));

  ASSERT_TRUE(zqtest::pressKey("ctrl+o"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::windowsOf(player).size() >= 2; }))
      << "no open panel came up beside the player window";
  // The panel is modal: it takes Escape and goes.
  zqtest::WindowRect panel;
  for (const auto& rect : zqtest::windowsOf(player)) {
    if (rect.x != window.x || rect.y != window.y || rect.width != window.width) panel = rect;
  }
  ASSERT_TRUE(zqtest::pointerTo(panel.x + panel.width / 2, panel.y + panel.height / 2, false));
  ASSERT_TRUE(zqtest::pressKey("Escape"));
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::windowsOf(player).size() == 1; }));

  ASSERT_TRUE(focusWindow(player, &window));
  ASSERT_TRUE(zqtest::pressKey("ctrl+q"));
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(player, &status)) << "Ctrl+Q did not end the player";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(box.logHas("function check: applicationShouldTerminate(_:) in AppDelegate")) << box.log();
  EXPECT_TRUE(box.logHas("function check: applicationWillTerminate(_:) in AppDelegate"));
}

TEST(PlayerDesktop, TwoFilesOnTheCommandLineGiveATwoEntryListWithTheFirstPlayingAndTitled) {
  PlayerSandbox box;
  const auto first = makeClip(box, "a-first.mp4", "red");
  const auto second = makeClip(box, "b-second.mp4", "blue");
  ASSERT_FALSE(first.empty() || second.empty()) << "ffmpeg could not make the clips";
  box.writeDefaults(R"({"openMediaToRecent": true})");
  pid_t player = zqtest::startPlayer(box, {first.string(), second.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]play source: " + first.string()); })) << box.log();
  EXPECT_TRUE(zqtest::waitFor([&] { return storedPlaylist(box).size() == 2; })) << storedPlaylist(box).size();
  EXPECT_EQ(storedPlaylist(box), (std::vector<std::string>{fileURL(first), fileURL(second)}));
  EXPECT_FALSE(box.logHas("[EngineBox]play source: " + second.string())) << "the second file waits its turn";
  EXPECT_EQ(zqtest::windowsOf(player).size(), 1u) << "one window for both files";
  EXPECT_TRUE(zqtest::waitFor([&] { return windowTitle(mainWindowId(player)) == "a-first.mp4"; }))
      << windowTitle(mainWindowId(player));
  EXPECT_TRUE(zqtest::waitFor([&] { return recentDocuments(box) == std::vector<std::string>{first.string()}; }))
      << "the played file joins the recent documents";
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

TEST(PlayerDesktop, ARightClickShowsTheContextMenuWithItsEntries) {
  PlayerSandbox box;
  const auto clip = makeClip(box, "menu.mp4", "green");
  ASSERT_FALSE(clip.empty());
  pid_t player = zqtest::startPlayer(box, {clip.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(player, &window));
  ASSERT_TRUE(run("xdotool click 3").has_value());
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("show context menu: openfile,fileinfo,playlist"); }))
      << box.log();
  ASSERT_TRUE(zqtest::pressKey("Escape"));
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

TEST(PlayerDesktop, ASecondLaunchHandsItsFileToTheWindowThatIsThere) {
  PlayerSandbox box;
  const auto first = makeClip(box, "one.mp4", "red");
  const auto second = makeClip(box, "two.mp4", "blue");
  ASSERT_FALSE(first.empty() || second.empty());
  pid_t player = zqtest::startPlayer(box, {first.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]play source: " + first.string()); }));
  // The window fits itself to the first picture's size: the geometry counts once that has settled.
  auto headers = [&] {
    const std::string log = box.log();
    size_t n = 0;
    for (size_t at = log.find("[EngineBox]onVideoHeader"); at != std::string::npos;
         at = log.find("[EngineBox]onVideoHeader", at + 1))
      ++n;
    return n;
  };
  auto settled = [&](zqtest::WindowRect* rect) { return zqtest::fittedWindow(box, player, rect); };
  ASSERT_TRUE(zqtest::waitFor([&] { return headers() >= 1; })) << box.log();
  zqtest::WindowRect before;
  ASSERT_TRUE(zqtest::waitFor([&] { return settled(&before); }));
  const std::string id = mainWindowId(player);
  ASSERT_FALSE(id.empty());

  pid_t again = zqtest::startPlayer(box, {second.string()});
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(again, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second launch hands the file over and ends";
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]play source: " + second.string()); })) << box.log();

  EXPECT_EQ(mainWindowId(player), id) << "the same window, not a new one";
  // Both clips have one size: fitting the window to the second changes nothing.
  ASSERT_TRUE(zqtest::waitFor([&] { return headers() >= 2; })) << box.log();
  zqtest::WindowRect after;
  ASSERT_TRUE(zqtest::waitFor([&] { return settled(&after); }));
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_FALSE(box.logHas("releasePlayerWindow(_:) in ZQPlayerAppDelegate windowCount: 0"));
  EXPECT_TRUE(zqtest::waitFor([&] { return windowTitle(mainWindowId(player)) == "two.mp4"; }));
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

TEST(PlayerDesktop, AFailedMediumClearsThePictureOfTheOneBeforeAndSaysWhy) {
  PlayerSandbox box;
  const auto clip = makeClip(box, "red-before.mp4", "red");
  ASSERT_FALSE(clip.empty());
  const auto broken = box.root() / "broken.mp4";
  { std::ofstream(broken) << "this is no video at all"; }
  pid_t player = zqtest::startPlayer(box, {clip.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the red picture is on the screen
  zqtest::WindowRect window;
  ASSERT_TRUE(zqtest::findWindow(player, &window));

  pid_t again = zqtest::startPlayer(box, {broken.string()});
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(again, &status));
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("medium failed: “broken.mp4” could not be played: "); }))
      << box.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto shot = box.root() / "after-failure.png";
  ASSERT_TRUE(zqtest::saveScreen(shot.string()));
  const QImage screen(QString::fromStdString(shot.string()));
  ASSERT_FALSE(screen.isNull());
  // Beside the alert, which sits in the middle: a quarter in from the window's left edge.
  const QColor seen = screen.pixelColor(window.x + window.width / 8, window.y + window.height / 2);
  EXPECT_FALSE(seen.red() > 200 && seen.green() < 60 && seen.blue() < 60)
      << "the previous medium's picture is still shown: " << seen.name().toStdString();
  EXPECT_GE(zqtest::windowsOf(player).size(), 2u) << "the alert is up, over its window";
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

}  // namespace
