// The whole player under an X server, given a source that opens but never plays: each ends in the failure
// alert that names the file (a message in the day's log), and the player still quits cleanly afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "zqtest/DamagedMedia.h"
#include "zqtest/PlayerProcess.h"
#include "zqtest/TestMedia.h"

namespace {

using zqtest::PlayerSandbox;

struct FailingSource {
  const char* name;
  std::function<bool(const std::string& path)> make;
};

TEST(PlayerFailure, SourcesThatNeverPlayEndInTheFailureAlert) {
  const std::vector<FailingSource> cases = {
      {"moov.mp4", [](const std::string& p) {
         return zqtest::writeDamagedCopy(zqtest::mediaPath("h264_aac.mp4"), p, zqtest::Damage::BrokenMoov);
       }},
      {"chunks.mp4", [](const std::string& p) {
         return zqtest::writeDamagedCopy(zqtest::mediaPath("h264_aac.mp4"), p, zqtest::Damage::ChunksPastEnd);
       }},
      {"pipe.mp4", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
  };
  for (const FailingSource& c : cases) {
    PlayerSandbox box;
    const std::string source = (box.root() / c.name).string();
    ASSERT_TRUE(c.make(source)) << c.name;
    pid_t player = zqtest::startPlayer(box, {source});
    ASSERT_GT(player, 0);
    EXPECT_TRUE(zqtest::waitFor([&] { return box.logHas("medium failed: ") && box.logHas(c.name); }))
        << c.name << ": no failure alert\n" << box.log();
    ::kill(player, SIGTERM);
    int status = 0;
    ASSERT_TRUE(zqtest::waitExit(player, &status)) << c.name << ": the player does not quit";
    EXPECT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << c.name;
  }
}

}  // namespace
