// The whole program receiving a forwarded request of thousands of paths from a second launch:
// memory stays bounded, the request is answered, the window keeps answering later launches,
// the list is stored once in its own file, and refused sources never reach the engine; and twenty quick
// opens, from the command line and later launches, followed at once by quitting.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "zqtest/DamagedMedia.h"
#include "zqtest/PlayerProcess.h"

using zqtest::PlayerSandbox;

namespace {

// Resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// A later launch: true when it handed its request over and ended well.
bool forward(const PlayerSandbox& box, const std::vector<std::string>& args) {
  const pid_t second = zqtest::startPlayer(box, args);
  if (second <= 0) return false;
  int status = 0;
  return zqtest::waitExit(second, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run: a player started empty, then a later launch forwarding the paths. Returns the growth of
// resident memory (KiB) from before the request to its highest until every path is stored.
long forwardedGrowth(const std::vector<std::string>& paths, const PlayerSandbox& box, pid_t pid) {
  const long before = residentKiB(pid);
  EXPECT_TRUE(forward(box, paths)) << "the request of " << paths.size() << " paths is answered";
  long peak = before;
  const auto listFile = box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json";
  EXPECT_TRUE(zqtest::waitFor([&] {
    peak = std::max(peak, residentKiB(pid));
    return zqtest::occurrences(zqtest::readFile(listFile), "\"fileURL\"") == paths.size();
  })) << "every path reaches the stored list";
  // The window still answers: a later launch without files is a reopen it must acknowledge.
  EXPECT_TRUE(forward(box, {}));
  peak = std::max(peak, residentKiB(pid));
  return peak - before;
}

// The player whose memory is measured. Under AddressSanitizer freed memory is held back in a quarantine of
// up to 256 MiB, which would count as growth: that player frees at once.
std::map<std::string, std::string> measuredEnv() {
#if defined(__SANITIZE_ADDRESS__)
  const char* options = ::getenv("ASAN_OPTIONS");
  return {{"ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}};
#else
  return {};
#endif
}

std::vector<std::string> makeMedia(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  const auto clip = folder / "0000.mp4";
  const auto made = zqtest::runChild({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                      "-i", "testsrc2=size=160x120:rate=10:duration=1", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", clip.string()});
  if (!made.exited || made.exitCode != 0) return {};
  std::vector<std::string> paths{clip.string()};
  for (int i = 1; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.mp4", i);
    std::filesystem::create_hard_link(clip, folder / name);
    paths.push_back((folder / name).string());
  }
  return paths;
}

TEST(PlayerForward, TwoThousandForwardedPathsCostAboutWhatOneDoesAndTheWindowKeepsAnswering) {
  long growth[2] = {0, 0};
  const int counts[2] = {1, 2000};
  for (int run = 0; run < 2; ++run) {
    PlayerSandbox box;
    const auto paths = makeMedia(box.root() / "media", counts[run]);
    ASSERT_EQ(paths.size(), static_cast<std::size_t>(counts[run]));
    const pid_t pid = zqtest::startPlayer(box, {}, measuredEnv());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:)"); }));
    ASSERT_TRUE(zqtest::waitFor([&] { return residentKiB(pid) > 0; }));
    growth[run] = forwardedGrowth(paths, box, pid);

    if (run == 1) {
      // Refused sources from a later launch end in the alert's reason, never in the engine.
      ASSERT_TRUE(forward(box, {"tcp://127.0.0.1:9/x", "udp://127.0.0.1:9"}));
      ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("refused a source"); }));
      EXPECT_FALSE(box.logHas("play source: tcp:"));
      EXPECT_FALSE(box.logHas("play source: udp:"));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(zqtest::waitExit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::printf("resident memory growth: %ld KiB for one path, %ld KiB for 2,000\n", growth[0], growth[1]);
  EXPECT_LT(growth[1], growth[0] + 64 * 1024) << "2,000 paths cost less than 64 MiB more than one";
}

// Twenty files opened one after another as fast as launches come: the first from the command line, the
// others forwarded by later launches over the single-instance socket, each replacing the play before it. The
// player quits at once after the last open; under the sanitizer build its leak check and any use of freed
// memory by a thread still running at exit would end it with the sanitizer's own exit code.
TEST(PlayerForward, QuittingRightAfterTwentyQuickOpensIsClean) {
  PlayerSandbox box;
  const auto paths = makeMedia(box.root() / "media", 20);
  ASSERT_EQ(paths.size(), 20u);
  const pid_t pid = zqtest::startPlayer(box, {paths.front()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("applicationDidFinishLaunching(_:)"); }));
  for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_TRUE(forward(box, {paths[i]})) << "open " << i;
  EXPECT_TRUE(zqtest::waitFor([&] { return zqtest::occurrences(box.log(), "play source: ") >= paths.size(); }))
      << "every open reaches the engine\n" << box.log();
  EXPECT_TRUE(box.logHas(paths.back()));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(zqtest::waitExit(pid, &status)) << "the player does not quit";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
