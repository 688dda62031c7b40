// The log of a playback: lines for what happens, none per frame, each once, all in the engine's log and
// none on standard output. A clip three times as long must not bring more of any line.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "Corvex/AppleLogger.h"
#include "CorvexTestSupport.h"
#include "zqtest/DamagedMedia.h"
#include "zqtest/TempDir.h"

using namespace corvextest;

namespace {

// Standard output goes to a file while it lives.
class CapturedStdout {
public:
    explicit CapturedStdout(const std::string& path) : m_path(path)
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
    }
    ~CapturedStdout() { restore(); }
    std::string text()
    {
        restore();
        return zqtest::TempDir::read(m_path);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    std::string m_path;
    int m_saved = -1;
};

// Lines of the engine's log with the time stamp taken off and every number made "N".
std::map<std::string, int> lineCounts(const std::string& text, int* total)
{
    std::map<std::string, int> counts;
    std::istringstream lines(text);
    const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3} )");
    const std::regex number(R"([0-9a-fx]*[0-9][0-9a-fx]*)");
    *total = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        ++*total;
        ++counts[std::regex_replace(std::regex_replace(line, stamp, ""), number, "N")];
    }
    return counts;
}

class EngineLogTest : public EngineTest {
protected:
    // Plays the clip to its end with a logger of its own and standard output captured.
    std::string playAndLog(const std::string& clip, const std::string& name, std::string* printed)
    {
        const std::string logPath = (m_dir / name).string() + ".log";
        {
            Corvex::AppleLogger logger((m_dir / name).string(), 0);
            CapturedStdout out((m_dir / (name + ".stdout")).string());
            recorder->ended = recorder->failed = 0;
            engine->play(clip, view);
            EXPECT_TRUE(runUntil([&] { return recorder->ended + recorder->failed > 0; }, 60000ms)) << clip;
            engine->stop();
            EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000));
            loop.runFor(100ms);
            *printed = out.text();
        }
        return zqtest::TempDir::read(logPath);
    }
    std::string makeClip(const std::string& name, double seconds)
    {
        const std::string path = (m_dir / name).string();
        const std::string d = std::to_string(seconds);
        const zqtest::ChildRun run = zqtest::runChild(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v", "libx264", "-preset", "veryfast", "-g",
             "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
        return run.exited && run.exitCode == 0 ? path : std::string();
    }
    zqtest::TempDir m_dir;
};

}  // namespace

TEST_F(EngineLogTest, APlaybackLogsWhatHappensOnceAndNothingPerFrame)
{
    const std::string shortClip = makeClip("short.mp4", 1.5);
    const std::string longClip = makeClip("long.mp4", 4.5);
    ASSERT_FALSE(shortClip.empty() || longClip.empty()) << "ffmpeg could not make the clips";

    std::string printedShort, printedLong;
    const std::string shortLog = playAndLog(shortClip, "short", &printedShort);
    const std::string longLog = playAndLog(longClip, "long", &printedLong);
    EXPECT_EQ(printedShort, "");
    EXPECT_EQ(printedLong, "");

    int shortTotal = 0, longTotal = 0;
    const auto shortCounts = lineCounts(shortLog, &shortTotal);
    const auto longCounts = lineCounts(longLog, &longTotal);
    ASSERT_GT(shortTotal, 0) << "the engine's log got nothing";
    // 75 more frames and 3 s more sound: a line per frame, per progress tick or per audio buffer would show.
    EXPECT_LE(longTotal, shortTotal + 4) << longLog;
    for (const auto& [line, count] : longCounts) {
        auto it = shortCounts.find(line);
        EXPECT_LE(count, (it == shortCounts.end() ? 0 : it->second) + 1) << line;
    }
}
