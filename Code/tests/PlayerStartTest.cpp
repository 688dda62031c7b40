// Starts the real player under the test's X server with private XDG folders, then stops it
// the way a session manager or `kill` would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Sandbox {
  fs::path root;
  Sandbox() {
    char tmpl[] = "/tmp/zq-player-start-XXXXXX";
    root = ::mkdtemp(tmpl);
    for (const char* d : {"cache", "config", "data", "runtime"}) fs::create_directories(root / d);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  ~Sandbox() { fs::remove_all(root); }
  fs::path logFile() const {
    std::time_t now = std::time(nullptr);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
    return root / "cache/org.quorvel.QuorvelPlayerForMac/log" /
           (std::string("org.quorvel.QuorvelPlayerForMac_") + day + ".log");
  }
};

pid_t startPlayer(const Sandbox& box, const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CACHE_HOME", (box.root / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (box.root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (box.root / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (box.root / "runtime").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    std::string exe = std::string(ZQ_BIN_DIR) + "/QuorvelPlayerForMac";
    std::vector<char*> argv{exe.data()};
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1200; ++i) {  // generous: a loaded CI machine may be slow to start Qt
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool waitExit(pid_t pid, int* status) {
  return waitFor([&] { return ::waitpid(pid, status, WNOHANG) == pid; });
}

TEST(PlayerStart, LaunchLogsTheCallbacksAndSigtermTerminatesCleanly) {
  Sandbox box;
  pid_t pid = startPlayer(box, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] {
    return readAll(box.logFile()).find("applicationDidFinishLaunching(_:) in AppDelegate") != std::string::npos;
  })) << "no launch line in " << box.logFile();

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(waitExit(pid, &status));
  EXPECT_TRUE(WIFEXITED(status)) << "player died by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string log = readAll(box.logFile());
  EXPECT_EQ(log.rfind("\n[i][", 0), 0u) << "every line starts with its own line feed";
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

TEST(PlayerStart, FilesOnTheCommandLineArriveBeforeLaunchFinishes) {
  Sandbox box;
  auto media = box.root / "clip.mp4";
  { std::ofstream(media) << "x"; }
  pid_t pid = startPlayer(box, {media.string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] {
    return readAll(box.logFile()).find("applicationDidFinishLaunching(_:)") != std::string::npos;
  }));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(waitExit(pid, &status));
  std::string log = readAll(box.logFile());
  auto open = log.find("function check: application(_:openFile:) in AppDelegate");
  ASSERT_NE(open, std::string::npos);
  EXPECT_LT(open, log.find("applicationDidFinishLaunching(_:)"));
}

}  // namespace
