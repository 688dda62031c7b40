// The engine's threads and the process's end: a host that exits right after quick opens (and thumbnail
// requests) ends cleanly, with no thread still using what exit destroys. Under the sanitizer build the
// child reports any use after free or leak on its standard error and exits with the sanitizer's code.
#include <gtest/gtest.h>

#include <string>

#include "zqtest/DamagedMedia.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace {

struct QuickOpens {
    const char* name;
    std::vector<std::string> files;
};

TEST(EngineLifetime, ExitRightAfterTwentyQuickOpensIsClean)
{
    zqtest::TempDir dir;
    const std::string empty = dir.write("empty.mp4", "");
    const std::string cut = (dir / "cut.mp4").string();
    ASSERT_TRUE(zqtest::writeDamagedCopy(zqtest::mediaPath("h264_aac.mp4"), cut, zqtest::Damage::FirstHalf));
    const std::vector<QuickOpens> cases = {
        {"playable", {zqtest::mediaPath("h264_aac.mp4"), zqtest::mediaPath("two_audio_tracks.mkv")}},
        {"empty and cut short", {empty, cut}},
        {"sound only", {zqtest::mediaPath("audio_only.mp3")}},
    };
    // A thread left running at exit is a race: each case runs a few times.
    for (int round = 0; round < 3; ++round)
    for (const QuickOpens& c : cases) {
        std::vector<std::string> argv = {std::string(ZQ_BIN_DIR) + "/../tests/corvex_quick_opens", "20"};
        argv.insert(argv.end(), c.files.begin(), c.files.end());
        const zqtest::ChildRun run = zqtest::runChild(argv, {}, std::chrono::seconds(120));
        ASSERT_TRUE(run.started) << c.name;
        EXPECT_FALSE(run.stopped) << c.name << ": still running at the guard";
        EXPECT_TRUE(run.exited) << c.name << ": ended by signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.err;
        EXPECT_NE(run.out.find("opened 20"), std::string::npos) << c.name;
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "double free", "still running at exit"})
            EXPECT_EQ(run.err.find(report), std::string::npos) << c.name << ": " << report << "\n" << run.err;
    }
}

}  // namespace
