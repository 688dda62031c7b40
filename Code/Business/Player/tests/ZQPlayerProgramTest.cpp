// The player program under the test's X server: the first window opens at launch, and with
// "openFileInNewWindow" on, a file handed over by a second launch opens a second window. With
// ZQ_PLAYER_SCREENSHOT set, the screen is saved there as PNG once the first window is up.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

void saveScreenIfAsked() {
  const char* path = ::getenv("ZQ_PLAYER_SCREENSHOT");
  if (!path || !*path) return;
  std::this_thread::sleep_for(std::chrono::seconds(1));  // let the first frame reach the screen
  zqtest::saveScreen(path);
}

TEST(PlayerProgram, OpensItsFirstWindowAndASecondOneForAFileWhenAsked) {
  PlayerSandbox box;
  box.writeDefaults(R"({"openFileInNewWindow": true})");
  pid_t player = zqtest::startPlayer(box, {});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(zqtest::waitFor(
      [&] { return box.logHas("createPlayerWindowIfNeeded() in ZQPlayerAppDelegate windowCount: 1"); }))
      << box.log();
  EXPECT_TRUE(box.logHas("function check: init(coder:) in ZQPlayerViewController"));
  saveScreenIfAsked();

  const auto media = box.root() / "second.mp4";
  std::ofstream(media) << "x";
  pid_t second = zqtest::startPlayer(box, {media.string()});
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(second, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second launch hands the file over and ends";
  EXPECT_TRUE(zqtest::waitFor(
      [&] { return box.logHas("createPlayerWindowIfNeeded() in ZQPlayerAppDelegate windowCount: 2"); }))
      << box.log();

  ASSERT_EQ(::kill(player, SIGTERM), 0);
  ASSERT_TRUE(zqtest::waitExit(player, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(box.logHas("releasePlayerWindow(_:) in ZQPlayerAppDelegate windowCount: 0"))
      << "terminating releases every window";
}

}  // namespace
