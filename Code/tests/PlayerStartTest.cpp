// Starts the real player under the test's X server with private XDG folders, then stops it
// the way a session manager or `kill` would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#include "zqtest/PlayerProcess.h"

namespace {

using zqtest::PlayerSandbox;

TEST(PlayerStart, LaunchLogsTheCallbacksAndSigtermTerminatesCleanly) {
  PlayerSandbox box;
  pid_t pid = zqtest::startPlayer(box, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); }))
      << "no launch line in " << box.logFile();

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status));
  EXPECT_TRUE(WIFEXITED(status)) << "player died by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string log = box.log();
  EXPECT_EQ(log.rfind("\n[", 0), 0u) << "every line starts with its own line feed";
  EXPECT_EQ(log.find('\0'), std::string::npos);
  auto launched = log.find("function check: applicationDidFinishLaunching(_:) in AppDelegate");
  auto asked = log.find("function check: applicationShouldTerminate(_:) in AppDelegate");
  auto willTerminate = log.find("function check: applicationWillTerminate(_:) in AppDelegate");
  ASSERT_NE(launched, std::string::npos);
  ASSERT_NE(asked, std::string::npos);
  ASSERT_NE(willTerminate, std::string::npos);
  EXPECT_LT(launched, asked);
  EXPECT_LT(asked, willTerminate);
}

TEST(PlayerStart, TheApplicationKnowsItsVersion) {
  PlayerSandbox box;
  pid_t pid = zqtest::startPlayer(box, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); }));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status));
  // The log upload's "appVersion" and the analytics read the same value.
  EXPECT_TRUE(box.logHas(std::string("application version ") + ZQ_PROJECT_VERSION)) << box.log();
}

TEST(PlayerStart, ModulesAreCreatedInListOrder) {
  PlayerSandbox box;
  pid_t pid = zqtest::startPlayer(box, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:) in AppDelegate"); }));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status));
  const std::string log = box.log();
  auto player = log.find("register module ZQPlayerAppDelegate");
  auto preference = log.find("register module ZQPreferenceAppDelegate");
  ASSERT_NE(player, std::string::npos);
  ASSERT_NE(preference, std::string::npos);
  EXPECT_LT(player, preference);
  EXPECT_LT(preference, log.find("applicationDidFinishLaunching(_:)"));
}

TEST(PlayerStart, FilesOnTheCommandLineArriveBeforeLaunchFinishes) {
  PlayerSandbox box;
  const auto media = box.root() / "clip.mp4";
  std::ofstream(media) << "x";
  pid_t pid = zqtest::startPlayer(box, {media.string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:)"); }));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status));
  const std::string log = box.log();
  auto open = log.find("function check: application(_:openFile:) in AppDelegate");
  ASSERT_NE(open, std::string::npos);
  EXPECT_LT(open, log.find("applicationDidFinishLaunching(_:)"));
}

}  // namespace
