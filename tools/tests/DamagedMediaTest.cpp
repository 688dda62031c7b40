// The benchmark programs on damaged media: a file cut short or with flipped bytes, in every container of the
// test media, ends by itself with an exit status, prints at most its JSON line on standard output, and costs
// no more CPU than decoding the intact file does, give or take (a spin on a flag or a read retried without
// waiting would cost many seconds).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "zqtest/DamagedMedia.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace {

using zqtest::Damage;

std::string binary(const std::string& name)
{
    const char* dir = std::getenv("ZQ_BIN_DIR");
    return std::string(dir ? dir : ZQ_BIN_DIR) + "/" + name;
}

// Containers the generator does not make, made here from the same kind of content.
struct Made {
    const char* name;
    std::vector<std::string> args;  // ffmpeg arguments before the output file
};

const std::vector<Made>& madeSources()
{
    static const std::vector<Made> made = {
        {"h264_aac.mov", {"-i", zqtest::mediaPath("h264_aac.mp4"), "-c", "copy"}},
        {"h264_aac.ts", {"-i", zqtest::mediaPath("h264_aac.mp4"), "-c", "copy", "-f", "mpegts"}},
        {"vp8_opus.webm",
         {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libvpx", "-deadline", "realtime", "-b:v", "300k",
          "-c:a", "libopus", "-shortest"}},
        {"opus.ogg", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-c:a", "libopus"}},
    };
    return made;
}

class DamagedMediaTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<zqtest::TempDir>();
        for (const Made& m : madeSources()) {
            std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
            argv.insert(argv.end(), m.args.begin(), m.args.end());
            argv.push_back((*s_dir / m.name).string());
            zqtest::runChild(argv);
        }
    }
    static void TearDownTestSuite()
    {
        s_dir.reset();
        s_intactCpu.clear();
    }

protected:
    static std::string sourcePath(const std::string& name)
    {
        for (const Made& m : madeSources())
            if (name == m.name)
                return (*s_dir / name).string();
        return zqtest::mediaPath(name);
    }
    static std::string damagedCopy(const std::string& name, Damage damage)
    {
        const std::string target = (*s_dir / (std::string(zqtest::damageName(damage)) + "_" + name)).string();
        return zqtest::writeDamagedCopy(sourcePath(name), target, damage) ? target : std::string();
    }
    static std::map<std::string, std::string> privateEnv()
    {
        const std::string root = s_dir->str();
        return {{"XDG_CACHE_HOME", root + "/cache"}, {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_DATA_HOME", root + "/data"}, {"SDL_AUDIODRIVER", "dummy"}};
    }
    // CPU time the program spends on the intact file, measured once per program and file.
    static double intactCpu(const std::vector<std::string>& argv)
    {
        std::string key;
        for (const auto& a : argv)
            key += a + " ";
        auto it = s_intactCpu.find(key);
        if (it != s_intactCpu.end())
            return it->second;
        const zqtest::ChildRun run = zqtest::runChild(argv, privateEnv());
        EXPECT_TRUE(run.exited && run.exitCode == 0) << key << " on the intact file:\n" << run.err;
        return s_intactCpu[key] = run.cpuSeconds;
    }
    static void expectEndedWithoutSpin(const zqtest::ChildRun& run, double intact, const std::string& what)
    {
        ASSERT_TRUE(run.started) << what;
        ASSERT_FALSE(run.stopped) << what << " was still running after the guard ran out\n" << run.err;
        ASSERT_TRUE(run.exited) << what << " ended by signal " << run.signal << "\n" << run.err;
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what << " exit status " << run.exitCode;
        EXPECT_LE(run.cpuSeconds, 4 * intact + 1.5)
            << what << " used " << run.cpuSeconds << " s of CPU; the intact file costs " << intact << " s";
    }

    static std::unique_ptr<zqtest::TempDir> s_dir;
    static std::map<std::string, double> s_intactCpu;
};

std::unique_ptr<zqtest::TempDir> DamagedMediaTest::s_dir;
std::map<std::string, double> DamagedMediaTest::s_intactCpu;

struct Case {
    const char* source;
    Damage damage;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(zqtest::damageName(info.param.damage)) + "_" + info.param.source;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<Case> everyContainerEveryDamage()
{
    const char* sources[] = {"h264_aac.mp4",      "hevc_10bit.mkv",   "two_audio_tracks.mkv", "audio_only.mp3",
                             "tone_500_stereo.wav", "external_660.m4a", "h264_raw.h264",        "h264_aac.mov",
                             "h264_aac.ts",       "vp8_opus.webm",    "opus.ogg"};
    std::vector<Case> cases;
    for (const char* source : sources)
        for (Damage damage : {Damage::Head5K, Damage::FirstHalf, Damage::FlippedBytes})
            cases.push_back({source, damage});
    // Headers that still read over samples that cannot be.
    for (const char* source : {"h264_aac.mp4", "audio_5_1.mp4", "external_660.m4a"})
        for (Damage damage : {Damage::BrokenMoov, Damage::ChunksPastEnd})
            cases.push_back({source, damage});
    return cases;
}

class OrvaneBenchOnDamagedMedia : public DamagedMediaTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(OrvaneBenchOnDamagedMedia, EndsByItselfWithItsJsonAloneAndNoSpin)
{
    const Case& c = GetParam();
    const std::string damaged = damagedCopy(c.source, c.damage);
    ASSERT_FALSE(damaged.empty()) << "no source " << sourcePath(c.source);
    const double intact = intactCpu({binary("orvane-bench"), sourcePath(c.source)});

    const zqtest::ChildRun run = zqtest::runChild({binary("orvane-bench"), damaged}, privateEnv());
    expectEndedWithoutSpin(run, intact, "orvane-bench");
    // A source that opens reports its counts; one that cannot be opened says so on standard error only.
    if (!run.out.empty())
        EXPECT_TRUE(std::regex_match(run.out, std::regex(R"(\{"video_frames":\d+,[^\n]*\}\n)"))) << run.out;
    else
        EXPECT_EQ(run.exitCode, 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(EveryContainer, OrvaneBenchOnDamagedMedia,
                         ::testing::ValuesIn(everyContainerEveryDamage()), caseName);

namespace {

struct EngineCase {
    const char* source;
    Damage damage;
    bool failed;  // the engine reports the failure of the source
};

std::string engineCaseName(const ::testing::TestParamInfo<EngineCase>& info)
{
    return caseName(::testing::TestParamInfo<Case>({info.param.source, info.param.damage}, info.index));
}

class CorvexBenchOnDamagedMedia : public DamagedMediaTest, public ::testing::WithParamInterface<EngineCase> {};

}  // namespace

// Through the engine: the play ends (or fails) by itself, the JSON line is all there is on standard output,
// and a cut-short file is reported as failed.
TEST_P(CorvexBenchOnDamagedMedia, EndsWithTheFailureAndItsJsonAlone)
{
    const EngineCase& c = GetParam();
    const std::string damaged = damagedCopy(c.source, c.damage);
    ASSERT_FALSE(damaged.empty());
    const double intact = intactCpu({binary("corvex-bench"), "play", sourcePath(c.source), "--seconds", "3"});

    const zqtest::ChildRun run =
        zqtest::runChild({binary("corvex-bench"), "play", damaged, "--seconds", "3"}, privateEnv());
    expectEndedWithoutSpin(run, intact, "corvex-bench play");
    ASSERT_TRUE(std::regex_match(run.out, std::regex(R"(\{"command":"play",[^\n]*\}\n)"))) << run.out;
    if (c.failed) {
        EXPECT_NE(run.out.find("\"failed\":true"), std::string::npos) << run.out;
        EXPECT_EQ(run.exitCode, 1);
    }
}

// A source of sound alone has no first picture to wait for: the play goes on as soon as the engine says so.
TEST_F(DamagedMediaTest, CorvexBenchPlaysSoundAloneWithoutWaitingForAPicture)
{
    for (const char* source : {"audio_only.mp3", "tone_500_stereo.wav"}) {
        const zqtest::ChildRun run =
            zqtest::runChild({binary("corvex-bench"), "play", sourcePath(source), "--seconds", "1"}, privateEnv());
        ASSERT_TRUE(run.exited) << source << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << source << "\n" << run.err;
        EXPECT_NE(run.out.find("\"only_audio\":true"), std::string::npos) << source << ": " << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(CutShortAndFlipped, CorvexBenchOnDamagedMedia,
                         ::testing::Values(EngineCase{"hevc_10bit.mkv", Damage::Head5K, true},
                                           EngineCase{"h264_aac.mp4", Damage::FirstHalf, true},
                                           EngineCase{"two_audio_tracks.mkv", Damage::FlippedBytes, false},
                                           EngineCase{"h264_aac.mp4", Damage::BrokenMoov, true},
                                           EngineCase{"h264_aac.mp4", Damage::ChunksPastEnd, true}),
                         engineCaseName);
