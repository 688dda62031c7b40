// The whole program with stored state as users accumulate it: a 30,000-entry playlist does not
// hold up a file from the command line or the window, and a private session leaves no media
// path in any log.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "zqtest/DamagedMedia.h"
#include "zqtest/PlayerProcess.h"

using zqtest::PlayerSandbox;

namespace {

std::filesystem::path makeClip(const PlayerSandbox& box, const std::string& name) {
  const auto path = box.root() / name;
  const auto made = zqtest::runChild({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                      "-i", "testsrc2=size=160x120:rate=10:duration=3", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", path.string()});
  return made.exited && made.exitCode == 0 ? path : std::filesystem::path();
}

std::filesystem::path listFile(const PlayerSandbox& box) {
  return box.root() / "config" / "org.quorvel.QuorvelPlayerForMac" / "PlayList.json";
}

std::size_t storedEntries(const PlayerSandbox& box) {
  const std::string text = zqtest::readFile(listFile(box));
  std::size_t n = 0;
  for (auto at = text.find("\"fileURL\""); at != std::string::npos; at = text.find("\"fileURL\"", at + 9)) ++n;
  return n;
}

bool laterLaunchAnswered(const PlayerSandbox& box) {
  const pid_t second = zqtest::startPlayer(box, {});
  int status = 0;
  return second > 0 && zqtest::waitExit(second, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PlayerStoredState, AThirtyThousandEntryListHoldsUpNeitherTheCommandLineFileNorTheWindow) {
  double seconds[2] = {0, 0};
  const std::size_t stored[2] = {0, 30000};
  for (int run = 0; run < 2; ++run) {
    PlayerSandbox box;
    const auto clip = makeClip(box, "clip.mp4");
    ASSERT_FALSE(clip.empty());
    if (stored[run] > 0) {
      std::filesystem::create_directories(listFile(box).parent_path());
      std::ofstream out(listFile(box));
      out << "[";
      for (std::size_t i = 0; i < stored[run]; ++i) {
        out << (i ? "," : "") << R"({"fileURL":"https://127.0.0.1:9/v/)" << i << R"(.mp4","fileName":")" << i
            << R"(.mp4","playbackTime":0,"duration":0})";
      }
      out << "]";
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = zqtest::startPlayer(box, {clip.string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); })) << "the file's first picture";
    seconds[run] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(laterLaunchAnswered(box)) << "the window answers while the list is taken in";
    // The stored entries and the opened file, each once; the list was read before it was written over.
    ASSERT_TRUE(zqtest::waitFor([&] { return storedEntries(box) == stored[run] + 1; })) << storedEntries(box);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(zqtest::waitExit(pid, &status)) << "SIGTERM is answered";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(storedEntries(box), stored[run] + 1) << "nothing lost at the end";
  }
  // A figure for the report, not a verdict: timing on a shared machine decides nothing.
  std::printf("first picture of the command-line file: %.2f s with an empty list, %.2f s with 30,000 entries\n",
              seconds[0], seconds[1]);
}

TEST(PlayerStoredState, APrivateSessionLeavesNoMediaPathInAnyLog) {
  // Names a user gives: spaces in every folder, and a line break that would start a forged line.
  struct Case {
    std::string folders;
    std::string file;
    std::vector<std::string> secrets;
  };
  const Case cases[] = {
      {"", "Secret Holiday.mp4", {"Secret Holiday"}},
      {"secret dir/Holiday 2026", "my_secret_clip.mp4", {"secret dir", "Holiday 2026", "my_secret_clip", "secret"}},
      {"films", "evil\n[i][OpenFileBox]forged.mp4", {"evil", "forged"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PlayerSandbox box;
    std::filesystem::create_directories(box.root() / c.folders);
    const auto clip = makeClip(box, (std::filesystem::path(c.folders) / c.file).string());
    ASSERT_FALSE(clip.empty());
    box.writeDefaults(R"({"enableInPrivateKey": true})");
    const pid_t pid = zqtest::startPlayer(box, {clip.string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zqtest::waitFor([&] { return box.logHas("[EngineBox]onVideoHeader"); }));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(zqtest::waitExit(pid, &status));

    std::size_t logs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root() / "cache")) {
      if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
      ++logs;
      const std::string text = zqtest::readFile(entry.path());
      for (const auto& secret : c.secrets) EXPECT_EQ(text.find(secret), std::string::npos) << entry.path() << ": " << secret;
      EXPECT_EQ(text.find(box.root().string()), std::string::npos) << entry.path();
      EXPECT_EQ(std::filesystem::status(entry.path()).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << entry.path();
    }
    EXPECT_GE(logs, 1u) << "the session did log";
  }
}

}  // namespace
