// The service windows in the whole program on an X server: the context menu's media-information
// entry opens the window for the playing file, and the application menu's about item opens the
// about window. With ZQ_SCREENSHOT_DIR set, the screen with the media-information window is saved
// there as "services-fileinfo.png" (and "services-about.png").
#include <algorithm>
#include <sstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

// A shell command's standard output, trimmed; none when it fails.
std::optional<std::string> run(const std::string& command) { return zqtest::runShell(command); }

std::filesystem::path makeClip(const PlayerSandbox& box, const std::string& name) {
  const auto clip = box.root() / name;
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=30 "
                              "-f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
                              clip.string() + "'";
  return std::system(command.c_str()) == 0 ? clip : std::filesystem::path();
}

bool focusWindow(const PlayerSandbox& box, pid_t pid, zqtest::WindowRect* rect, bool playing) {
  // A playing window fits itself to the picture once it has it: measured before, it moves under the
  // pointer and the menu that the test opens on it.
  if (!zqtest::waitFor([&] {
        return (playing ? zqtest::fittedWindow(box, pid, rect) : zqtest::settledWindow(pid, rect)) && rect->width > 0;
      }))
    return false;
  const bool focused = zqtest::waitFor([&] {
    const auto id = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    return id && !id->empty() && run("timeout 5 xdotool windowfocus --sync " + *id).has_value();
  });
  return focused && zqtest::pointerTo(rect->x + rect->width / 2, rect->y + rect->height / 2, false);
}

// A window of the process of exactly this size.
bool hasWindowOfSize(pid_t pid, int width, int height, zqtest::WindowRect* found = nullptr) {
  for (const auto& rect : zqtest::windowsOf(pid)) {
    if (rect.width == width && rect.height == height) {
      if (found) *found = rect;
      return true;
    }
  }
  return false;
}

// The process's window that is not its player window (the largest, wherever it is now): the open menu.
bool popupOf(pid_t pid, zqtest::WindowRect* popup) {
  const auto windows = zqtest::windowsOf(pid);
  if (windows.size() < 2) return false;
  const auto area = [](const zqtest::WindowRect& r) { return long(r.width) * r.height; };
  const auto main = std::max_element(windows.begin(), windows.end(),
                                     [&](const auto& a, const auto& b) { return area(a) < area(b); });
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    if (it == main || area(*it) >= area(*main)) continue;
    *popup = *it;
    return true;
  }
  return false;
}

void screenshot(const std::string& name) {
  const char* dir = std::getenv("ZQ_SCREENSHOT_DIR");
  if (dir && *dir) EXPECT_TRUE(zqtest::saveScreen((std::filesystem::path(dir) / name).string()));
}

int endPlayer(pid_t player) {
  ::kill(player, SIGTERM);
  int status = 0;
  zqtest::waitExit(player, &status);
  return status;
}

TEST(ServiceWindowsDesktop, TheContextMenusFileInfoOpensTheMediaInformationOfThePlayingFile) {
  PlayerSandbox box;
  const auto clip = makeClip(box, "information.mp4");
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
  pid_t player = zqtest::startPlayer(box, {clip.string()});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << box.log();
  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(box, player, &window, true));
  ASSERT_TRUE(run("xdotool click 3").has_value());
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("show context menu: openfile,fileinfo"); })) << box.log();
  // The "fileinfo" row of the menu as the log lists its entries, once the menu is on the screen.
  const std::string log = box.log();
  const std::string mark = "show context menu: ";
  const size_t at = log.rfind(mark);
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> entries;
  std::stringstream listed(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
  for (std::string entry; std::getline(listed, entry, ',');) entries.push_back(entry);
  const auto row = std::find(entries.begin(), entries.end(), "fileinfo") - entries.begin();
  ASSERT_LT(size_t(row), entries.size());
  zqtest::WindowRect menu;
  ASSERT_TRUE(zqtest::waitFor([&] { return popupOf(player, &menu); })) << "the menu did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screenshot("services-contextmenu.png");
  const int rowY = menu.y + int(menu.height * (double(row) + 0.5) / double(entries.size()));
  ASSERT_TRUE(zqtest::pointerTo(menu.x + menu.width / 2, rowY, true));
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("showFileInfo: 13 rows"); })) << box.log();
  zqtest::WindowRect info;
  EXPECT_TRUE(zqtest::waitFor([&] { return hasWindowOfSize(player, 275, 543, &info); }));
  screenshot("services-fileinfo.png");
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

TEST(ServiceWindowsDesktop, TheApplicationMenusAboutItemOpensTheAboutWindow) {
  PlayerSandbox box;
  pid_t player = zqtest::startPlayer(box, {});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); }));
  zqtest::WindowRect window;
  ASSERT_TRUE(focusWindow(box, player, &window, false));
  // The application menu is the first of the window's menu bar, at its top left.
  ASSERT_TRUE(zqtest::pointerTo(window.x + 30, window.y + 10, true));
  zqtest::WindowRect menu;
  ASSERT_TRUE(zqtest::waitFor([&] { return popupOf(player, &menu); })) << "the menu did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screenshot("services-appmenu.png");
  // About is the menu's first entry.
  ASSERT_TRUE(zqtest::pointerTo(menu.x + menu.width / 2, menu.y + 14, true));
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("function check: about(_:) in AppDelegate"); })) << box.log();
  EXPECT_TRUE(zqtest::waitFor([&] { return hasWindowOfSize(player, 300, 220); }));
  screenshot("services-about.png");
  EXPECT_EQ(WEXITSTATUS(endPlayer(player)), 0);
}

}  // namespace
