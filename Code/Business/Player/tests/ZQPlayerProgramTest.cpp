// The player program under the test's X server: the first window opens at launch, and with
// "openFileInNewWindow" on, a file handed over by a second launch opens a second window. With
// ZQ_PLAYER_SCREENSHOT set, the screen is saved there as PNG once the first window is up.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kBundle = "org.quorvel.QuorvelPlayerForMac";

struct Sandbox {
  fs::path root;
  Sandbox() {
    char folder[] = "/tmp/zq-player-program-XXXXXX";
    root = ::mkdtemp(folder);
    for (const char* d : {"cache", "config", "data", "runtime"}) fs::create_directories(root / d);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  ~Sandbox() { fs::remove_all(root); }
  void writeDefaults(const std::string& json) const {
    fs::create_directories(root / "config" / kBundle);
    std::ofstream(root / "config" / kBundle / (std::string(kBundle) + ".json")) << json;
  }
  fs::path logFile() const {
    std::time_t now = std::time(nullptr);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
    return root / "cache" / kBundle / "log" / (std::string(kBundle) + "_" + day + ".log");
  }
};

pid_t start(const Sandbox& box, const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CACHE_HOME", (box.root / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (box.root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (box.root / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (box.root / "runtime").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    std::string exe = std::string(ZQ_BIN_DIR) + "/QuorvelPlayerForMac";
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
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
  for (int i = 0; i < 1200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool logHas(const Sandbox& box, const std::string& text) { return readAll(box.logFile()).find(text) != std::string::npos; }

void saveScreenIfAsked() {
  const char* path = ::getenv("ZQ_PLAYER_SCREENSHOT");
  const char* display = ::getenv("DISPLAY");
  if (!path || !*path || !display) return;
  std::this_thread::sleep_for(std::chrono::seconds(1));  // let the first frame reach the screen
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("ffmpeg", "ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1600x1000", "-i", display,
             "-frames:v", "1", path, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(PlayerProgram, OpensItsFirstWindowAndASecondOneForAFileWhenAsked) {
  Sandbox box;
  box.writeDefaults(R"({"openFileInNewWindow": true})");
  pid_t player = start(box, {});
  ASSERT_GT(player, 0);
  ASSERT_TRUE(waitFor([&] { return logHas(box, "createPlayerWindowIfNeeded() in ZQPlayerAppDelegate windowCount: 1"); }))
      << readAll(box.logFile());
  EXPECT_TRUE(logHas(box, "function check: init(coder:) in ZQPlayerViewController"));
  saveScreenIfAsked();

  const fs::path media = box.root / "second.mp4";
  std::ofstream(media) << "x";
  pid_t second = start(box, {media.string()});
  int status = 0;
  ASSERT_TRUE(waitFor([&] { return ::waitpid(second, &status, WNOHANG) == second; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second launch hands the file over and ends";
  EXPECT_TRUE(waitFor([&] { return logHas(box, "createPlayerWindowIfNeeded() in ZQPlayerAppDelegate windowCount: 2"); }))
      << readAll(box.logFile());

  ASSERT_EQ(::kill(player, SIGTERM), 0);
  ASSERT_TRUE(waitFor([&] { return ::waitpid(player, &status, WNOHANG) == player; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string log = readAll(box.logFile());
  EXPECT_NE(log.find("releasePlayerWindow(_:) in ZQPlayerAppDelegate windowCount: 0"), std::string::npos)
      << "terminating releases every window";
}

}  // namespace
