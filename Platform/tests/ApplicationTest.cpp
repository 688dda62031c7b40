// The application adapter in real processes: launch order, a second launch forwarding files
// or a reopen, the terminate replies for Quit and signals, last window closed, stale sockets.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include "Platform/tests/ChildProcess.h"
#include "zqtest/TempDir.h"

using zq::platform::test::ChildProcess;
using zqtest::TempDir;

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  // Each test gets its own runtime folder, so its socket meets no other player.
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }

  std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
    return std::make_unique<ChildProcess>(PLATFORM_APPLICATION_PROBE, args, cwd.empty() ? work.path() : cwd);
  }

  // Sends a command and waits until the probe has handled it; returns the callbacks it caused.
  std::vector<std::string> command(ChildProcess& probe, const std::string& text) {
    probe.send(text);
    std::vector<std::string> seen;
    EXPECT_TRUE(probe.expectLine("ack " + text, &seen)) << text;
    return seen;
  }

  TempDir runtime;
  TempDir work;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ApplicationTest, LaunchFilesOpenBeforeFinishingAndLaterLaunchesForward) {
  std::filesystem::create_directories(work / "rel");
  auto primary = launch({"rel/a.mkv", "/abs/b b.mp4", "--", "-dash.avi", "http://host/x.m3u8"});
  Lines seen;
  ASSERT_TRUE(primary->expectLine("didFinishLaunching", &seen));
  const std::string base = work.path().string();
  EXPECT_EQ(seen, (Lines{"openFile " + base + "/rel/a.mkv", "openFile /abs/b b.mp4", "openFile " + base + "/-dash.avi",
                         "openFile http://host/x.m3u8"}));

  TempDir elsewhere;
  auto second = launch({"c.avi", "d.avi"}, elsewhere.path());
  EXPECT_EQ(second->wait(), 0);
  EXPECT_EQ(primary->readLine(), "openFile " + elsewhere.path().string() + "/c.avi");
  EXPECT_EQ(primary->readLine(), "openFile " + elsewhere.path().string() + "/d.avi");

  auto reopen = launch({});
  EXPECT_EQ(reopen->wait(), 0);
  EXPECT_EQ(primary->readLine(), "reopen 0");
  command(*primary, "show");
  auto reopenShown = launch({});
  EXPECT_EQ(reopenShown->wait(), 0);
  std::vector<std::string> skipped;
  EXPECT_TRUE(primary->expectLine("reopen 1", &skipped));

  command(*primary, "reply now");
  EXPECT_EQ(command(*primary, "terminate"), (Lines{"shouldTerminate", "willTerminate"}));
  EXPECT_EQ(primary->readLine(), "exit 0");
  EXPECT_EQ(primary->wait(), 0);
}

TEST_F(ApplicationTest, TerminateRepliesDecideForQuitAndSignals) {
  auto app = launch({});
  ASSERT_TRUE(app->expectLine("didFinishLaunching"));

  struct Step {
    const char* reply;
    int signal;  // 0: terminate() as Quit would
    const char* answer;  // for a later reply: what the delegate answers afterwards
  };
  const Step keepsRunning[] = {
      {"cancel", SIGTERM, nullptr},
      {"cancel", SIGINT, nullptr},
      {"cancel", 0, nullptr},
      {"later", SIGTERM, "no"},
      {"later", 0, "no"},
  };
  for (const Step& step : keepsRunning) {
    SCOPED_TRACE(std::string(step.reply) + " signal " + std::to_string(step.signal));
    command(*app, std::string("reply ") + step.reply);
    if (step.signal) {
      app->signal(step.signal);
      EXPECT_EQ(app->readLine(), "shouldTerminate");
    } else {
      EXPECT_EQ(command(*app, "terminate"), Lines{"shouldTerminate"});
    }
    if (step.answer) {
      // While a reply is pending, another request does not ask again.
      EXPECT_TRUE(command(*app, "terminate").empty());
      EXPECT_TRUE(command(*app, std::string("answer ") + step.answer).empty());
    }
    // Still alive and answering.
    EXPECT_TRUE(command(*app, "ping").empty());
  }

  command(*app, "reply later");
  app->signal(SIGTERM);
  EXPECT_EQ(app->readLine(), "shouldTerminate");
  app->send("answer yes");
  EXPECT_EQ(app->readLine(), "willTerminate");
  Lines tail;
  EXPECT_TRUE(app->expectLine("exit 0", &tail));
  EXPECT_EQ(app->wait(), 0);
}

TEST_F(ApplicationTest, LastWindowClosedTerminatesOnlyWhenTheDelegateSaysSo) {
  auto app = launch({});
  ASSERT_TRUE(app->expectLine("didFinishLaunching"));
  EXPECT_EQ(command(*app, "lastWindowClosed no"), Lines{"shouldTerminateAfterLastWindowClosed"});
  app->send("lastWindowClosed yes");
  EXPECT_EQ(app->readLine(), "shouldTerminateAfterLastWindowClosed");
  EXPECT_EQ(app->readLine(), "shouldTerminate");
  EXPECT_EQ(app->readLine(), "willTerminate");
  EXPECT_EQ(app->wait(), 0);
}

TEST_F(ApplicationTest, StaleSocketOfAKilledInstanceDoesNotBlockTheNextLaunch) {
  // A killed instance leaves its socket file behind; the next launch must still become primary.
  auto first = launch({});
  ASSERT_TRUE(first->expectLine("didFinishLaunching"));
  first->signal(SIGKILL);
  first->wait();
  auto next = launch({"x.mkv"});
  Lines seen;
  ASSERT_TRUE(next->expectLine("didFinishLaunching", &seen));
  EXPECT_EQ(seen, Lines{"openFile " + work.path().string() + "/x.mkv"});
  command(*next, "reply now");
  next->signal(SIGTERM);
  EXPECT_TRUE(next->expectLine("exit 0"));
}

TEST_F(ApplicationTest, ActivatingAWindowReportsBecomingActiveOnce) {
  // The offscreen platform never takes the focus away again, so only this direction is seen here.
  auto app = launch({});
  ASSERT_TRUE(app->expectLine("didFinishLaunching"));
  app->send("show");
  ASSERT_TRUE(app->expectLine("didBecomeActive"));
  Lines later = command(*app, "show");
  const Lines more = command(*app, "ping");
  later.insert(later.end(), more.begin(), more.end());
  EXPECT_EQ(std::count(later.begin(), later.end(), "didBecomeActive"), 0);
}
