// The engine's modules and the life of the process around them: a launch that hands its files to the
// running player ends without loading them, and a player quit while they are still loading ends cleanly.
// Under the sanitizer build a use of freed memory ends a player with the sanitizer's exit code and report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zqtest/DamagedMedia.h"
#include "zqtest/PlayerProcess.h"

namespace fs = std::filesystem;
using zqtest::PlayerSandbox;

namespace {

std::string playerPath() {
  const char* bin = ::getenv("ZQ_BIN_DIR");
  return std::string(bin ? bin : ".") + "/QuorvelPlayerForMac";
}

// The variables a launch inside the sandbox runs with, as a user's session gives them.
std::map<std::string, std::string> sandboxEnv(const PlayerSandbox& box) {
  return {{"XDG_CACHE_HOME", (box.root() / "cache").string()},
          {"XDG_CONFIG_HOME", (box.root() / "config").string()},
          {"XDG_DATA_HOME", (box.root() / "data").string()},
          {"XDG_RUNTIME_DIR", (box.root() / "runtime").string()},
          {"QT_QPA_PLATFORM", "xcb"}};
}

fs::path socketPath(const PlayerSandbox& box) {
  return box.root() / "runtime" / ("org.quorvel.QuorvelPlayerForMac-" + std::to_string(::getuid()) + ".sock");
}

// What a clean end leaves on standard error: no sanitizer report, no line of the module loader (a launch that
// forwards never loads), and only text.
void expectNoTrouble(const std::string& err, const std::string& who) {
  EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << who << "\n" << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << who << "\n" << err;
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << who << "\n" << err;
  for (unsigned char c : err) {
    if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') {
      ADD_FAILURE() << who << " wrote a control byte " << int(c) << ":\n" << err;
      break;
    }
  }
}

// One short clip under as many names: each open is of another file, so each one replaces the play before it.
std::vector<std::string> makeClips(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const auto clip = folder / "00.mp4";
  const auto made = zqtest::runChild({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                      "-i", "testsrc2=size=160x120:rate=10:duration=1", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", clip.string()});
  if (!made.exited || made.exitCode != 0) return {};
  std::vector<std::string> paths{clip.string()};
  for (int i = 1; i < count; ++i) {
    const auto name = folder / (std::to_string(10 + i) + ".mp4");
    fs::create_hard_link(clip, name);
    paths.push_back(name.string());
  }
  return paths;
}

// Twenty launches that hand a file to the running player, one after another: each ends at once with success,
// loads none of the engine's modules (the loader's lines name them) and reads no freed memory on its way out;
// the running player opens every file.
TEST(PlayerModuleLoading, ForwardingLaunchesLoadNoModuleAndEndClean) {
  PlayerSandbox box;
  constexpr int kLaunches = 20;
  const auto clips = makeClips(box.root() / "media", kLaunches);
  ASSERT_EQ(clips.size(), static_cast<std::size_t>(kLaunches));
  const pid_t pid = zqtest::startPlayer(box, {});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:)"); }));
  ASSERT_TRUE(zqtest::waitFor([&] { return fs::exists(socketPath(box)); }));

  for (int i = 0; i < kLaunches; ++i) {
    const auto run = zqtest::runChild({playerPath(), clips[i]}, sandboxEnv(box), std::chrono::seconds(60));
    const std::string who = "launch " + std::to_string(i + 1);
    ASSERT_TRUE(run.started) << who;
    EXPECT_TRUE(run.exited) << who << " ended by signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitCode, 0) << who << "\n" << run.err;
    expectNoTrouble(run.err + run.out, who);
    EXPECT_EQ(run.err.find("modules, "), std::string::npos) << who << " loaded the engine's modules:\n" << run.err;
  }
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "play source: ") >= kLaunches; }))
      << "every forwarded file reaches the running player\n" << box.log();

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status)) << "the player does not quit";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The player quit from the keyboard while the render module is still loading: the load is held at the list of
// libraries it reads first (a pipe that gets its lines only once the player has left its main loop), so the
// loading thread goes on while the process exits. The player ends by itself with success, the load finishes
// (its last line names the module folder and both modules), and nothing reads freed memory.
TEST(PlayerModuleLoading, QuitWhileTheModulesLoadIsClean) {
  PlayerSandbox box;
  const char* realDir = ::getenv("ZQ_MODULE_DIR");
  ASSERT_TRUE(realDir && *realDir) << "the tests name the module folder";
  // A module folder of its own, with a long name the loader must keep until it is done.
  const fs::path modules = box.root() / "a-module-folder-whose-name-is-longer-than-any-short-string";
  fs::create_directories(modules);
  for (const char* name : {"libOrvane.so", "libOrvane.so.libs", "libVelkor.so", "MediaPlugin"})
    if (fs::exists(fs::path(realDir) / name)) fs::create_symlink(fs::path(realDir) / name, modules / name);
  const std::string velkorList = zqtest::readFile(fs::path(realDir) / "libVelkor.so.libs");
  const fs::path held = modules / "libVelkor.so.libs";
  ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);

  // Standard error goes to a file of the sandbox, to be read once the player has ended.
  const fs::path errFile = box.root() / "player-stderr.txt";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (const auto& [name, value] : sandboxEnv(box)) ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv("CORVEX_MODULE_DIR", modules.c_str(), 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    const std::string exe = playerPath();
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The loader is waiting at the pipe once a writer can open it.
  int writer = -1;
  EXPECT_TRUE(zqtest::waitFor([&] { return (writer = ::open(held.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
      << "the player never started loading its modules";
  zqtest::WindowRect window;
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::findWindow(pid, &window); })) << "no window";
  EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:)"); }));
  // The user quits from the keyboard, in the player's window (asked for the focus until the server gives it).
  EXPECT_TRUE(zqtest::waitFor([&] {
    const auto ids = zqtest::runShell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    const std::string id = ids ? ids->substr(0, ids->find('\n')) : std::string();
    return !id.empty() && zqtest::runShell("timeout 5 xdotool windowfocus --sync " + id).has_value();
  })) << "the window never took the focus";
  zqtest::pointerTo(window.x + window.width / 2, window.y + window.height / 2, false);
  EXPECT_TRUE(zqtest::pressKey("ctrl+q"));
  // Its main loop is over once the single-instance socket is gone: only then does the load go on.
  EXPECT_TRUE(zqtest::waitFor([&] { return !fs::exists(socketPath(box)); })) << "the player did not quit";
  if (writer >= 0) {
    const int flags = ::fcntl(writer, F_GETFL);
    ::fcntl(writer, F_SETFL, flags & ~O_NONBLOCK);
    EXPECT_EQ(::write(writer, velkorList.data(), velkorList.size()), static_cast<ssize_t>(velkorList.size()));
    ::close(writer);
  }
  int status = 0;
  const bool ended = zqtest::waitExit(pid, &status);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  const std::string err = zqtest::readFile(errFile);
  ASSERT_TRUE(ended) << "the player does not end\n" << err;
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << err;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << err;
  expectNoTrouble(err, "the player");
  EXPECT_NE(err.find("modules, directory:" + modules.string() + ", orvane:loaded, velkor:loaded"), std::string::npos)
      << "the load finished with the folder it was given\n" << err;
  EXPECT_EQ(err.find("engine threads still running at exit"), std::string::npos) << err;
}

}  // namespace
