// Later launches against a running instance that does not answer (hung, stopped, or busy past all
// patience): each hands its files over once, none waits for another, and each says so and fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/BundleInfo.h"
#include "Platform/tests/ChildProcess.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/TempDir.h"

using zq::platform::test::ChildProcess;

namespace {

// A launch of the probe whose standard output and errors go to a file.
struct Launch {
  pid_t pid = -1;
  std::filesystem::path output;
  int status = -1;

  bool ended() {
    if (status >= 0) return true;
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }
};

Launch startLaunch(const std::string& file, const std::filesystem::path& output) {
  Launch launch;
  launch.output = output;
  launch.pid = ::fork();
  if (launch.pid == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(none, STDIN_FILENO);
    ::execl(PLATFORM_APPLICATION_PROBE, PLATFORM_APPLICATION_PROBE, file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return launch;
}

std::string socketPath(const zqtest::TempDir& runtime) {
  return (runtime / (std::string(zq::platform::kBundleIdentifier) + "-" + std::to_string(::getuid()) + ".sock"))
      .string();
}

class UnansweringInstance : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }

  zqtest::TempDir runtime;
  zqtest::TempDir work;
};

}  // namespace

// A listener that takes every request and never answers: the launches are all in flight at once.
TEST_F(UnansweringInstance, LaunchesDoNotQueueBehindEachOtherAndEachSaysItWasNotAnswered) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath(runtime);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 16), 0);

  std::vector<Launch> launches;
  for (const char* name : {"/media/one.mp4", "/media/two.mp4", "/media/three.mp4"})
    launches.push_back(startLaunch(name, work / (std::string(name + 7) + ".out")));

  // Every request reaches the listener while every launch still waits for its answer.
  std::vector<int> peers;
  std::map<int, std::string> requests;
  const auto requestsIn = [&] {
    int complete = 0;
    for (int fd : peers) complete += requests[fd].find('\n') != std::string::npos ? 1 : 0;
    return complete;
  };
  bool anyEnded = false;
  ASSERT_TRUE(zqtest::waitFor([&] {
    pollfd p{listener, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) peers.push_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    for (int fd : peers) {
      char chunk[4096];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) requests[fd].append(chunk, static_cast<std::size_t>(n));
    }
    for (auto& launch : launches) anyEnded = anyEnded || launch.ended();
    return anyEnded || requestsIn() == 3;
  }));
  EXPECT_FALSE(anyEnded) << "a launch ended before the others had handed their files over: they waited in turn";
  EXPECT_EQ(requestsIn(), 3);

  for (auto& launch : launches) {
    ASSERT_TRUE(zqtest::waitFor([&] { return launch.ended(); }));
    const std::string said = zqtest::readFile(launch.output);
    EXPECT_EQ(launch.status, 1) << said;
    EXPECT_NE(said.find("the running player does not answer"), std::string::npos) << said;
    EXPECT_EQ(said.find("didFinishLaunching"), std::string::npos) << "no second instance";
  }
  std::string all;
  for (auto& [fd, text] : requests) all += text;
  for (const char* name : {"/media/one.mp4", "/media/two.mp4", "/media/three.mp4"}) {
    const auto first = all.find(name);
    EXPECT_NE(first, std::string::npos) << name;
    EXPECT_EQ(all.find(name, first + 1), std::string::npos) << name << " is handed over once";
  }
  for (int fd : peers) ::close(fd);
  ::close(listener);
}

// A real instance that is stopped: the launches end, and when it runs again it opens each file once.
TEST_F(UnansweringInstance, AStoppedInstanceOpensEachLaunchsFileOnceWhenItRunsAgain) {
  ChildProcess primary(PLATFORM_APPLICATION_PROBE, {}, work.path());
  ASSERT_TRUE(primary.expectLine("didFinishLaunching"));
  primary.signal(SIGSTOP);

  std::vector<Launch> launches;
  for (const char* name : {"/media/four.mp4", "/media/five.mp4"})
    launches.push_back(startLaunch(name, work / (std::string(name + 7) + ".out")));
  for (auto& launch : launches) {
    ASSERT_TRUE(zqtest::waitFor([&] { return launch.ended(); }));
    const std::string said = zqtest::readFile(launch.output);
    EXPECT_EQ(launch.status, 1) << said;
    EXPECT_NE(said.find("the running player does not answer"), std::string::npos) << said;
  }

  primary.signal(SIGCONT);
  std::vector<std::string> opened;
  for (int i = 0; i < 2; ++i) {
    const auto line = primary.readLine();
    ASSERT_TRUE(line) << "the stopped instance reads the requests left with it";
    opened.push_back(*line);
  }
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"openFile /media/five.mp4", "openFile /media/four.mp4"}));

  // A launch now is answered as usual, and nothing was opened twice.
  Launch after = startLaunch("/media/six.mp4", work / "six.out");
  ASSERT_TRUE(zqtest::waitFor([&] { return after.ended(); }));
  EXPECT_EQ(after.status, 0) << zqtest::readFile(after.output);
  EXPECT_EQ(primary.readLine(), "openFile /media/six.mp4");
  primary.send("terminate");
  EXPECT_TRUE(primary.expectLine("exit 0"));
}

// After a launch forwarded to it and a clean exit, the runtime folder holds nothing of the player's.
TEST_F(UnansweringInstance, ACleanExitLeavesNeitherSocketNorLockFile) {
  ChildProcess primary(PLATFORM_APPLICATION_PROBE, {}, work.path());
  ASSERT_TRUE(primary.expectLine("didFinishLaunching"));
  Launch second = startLaunch("/media/seven.mp4", work / "seven.out");
  ASSERT_TRUE(zqtest::waitFor([&] { return second.ended(); }));
  EXPECT_EQ(second.status, 0) << zqtest::readFile(second.output);
  EXPECT_EQ(primary.readLine(), "openFile /media/seven.mp4");
  primary.send("terminate");
  EXPECT_TRUE(primary.expectLine("exit 0"));
  EXPECT_EQ(primary.wait(), 0);
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(runtime.path()))
    if (item.path().filename().string().rfind(zq::platform::kBundleIdentifier, 0) == 0)
      left.push_back(item.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}
