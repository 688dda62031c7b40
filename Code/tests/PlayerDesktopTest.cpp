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
#include <optional>
#include <string>
#include <thread>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

std::optional<std::string> run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  if (::pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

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
  const std::string id = mainWindowId(pid);
  if (id.empty() || !run("xdotool windowfocus --sync " + id)) return false;
  return zqtest::pointerTo(rect->x + rect->width / 2, rect->y + rect->height / 2, false);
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

}  // namespace
