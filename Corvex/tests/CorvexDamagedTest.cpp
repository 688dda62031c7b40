// Damaged sources through the engine: a file cut short plays what it holds and ends in the failure event; one
// with flipped bytes ends in exactly one of the two end events.
#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "CorvexTestSupport.h"
#include "zqtest/DamagedMedia.h"
#include "zqtest/TempDir.h"

using namespace corvextest;
using zqtest::Damage;

namespace {

struct DamagedSource {
    const char* source;
    Damage damage;
    const char* outcome;  // "failed", or "either" for damage the decoder may play through
    bool pictures;        // part of the picture survives and is shown
};

std::ostream& operator<<(std::ostream& os, const DamagedSource& c)
{
    return os << zqtest::damageName(c.damage) << " " << c.source;
}

class DamagedSourceTest : public EngineTest, public ::testing::WithParamInterface<DamagedSource> {};

}  // namespace

TEST_P(DamagedSourceTest, EndsInOneEndEventThatNamesTheFailure)
{
    const DamagedSource& c = GetParam();
    zqtest::TempDir dir;
    const std::string damaged = (dir / "damaged").string() + "_" + c.source;
    ASSERT_TRUE(zqtest::writeDamagedCopy(zqtest::mediaPath(c.source), damaged, c.damage));
    engine->play(damaged, view);
    ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms))
        << "no end event; events: " << recorder->events.size();
    // Nothing else follows the end.
    loop.runFor(300ms);
    EXPECT_EQ(recorder->failed + recorder->ended, 1);
    if (std::string(c.outcome) == "failed") {
        EXPECT_EQ(recorder->failed, 1);
    }
    if (c.pictures) {
        EXPECT_GT(engine->playbackStats().framesShown, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CutShortAndFlipped, DamagedSourceTest,
    ::testing::Values(DamagedSource{"hevc_10bit.mkv", Damage::Head5K, "failed", false},
                      DamagedSource{"h264_aac.mp4", Damage::FirstHalf, "failed", true},
                      DamagedSource{"two_audio_tracks.mkv", Damage::FirstHalf, "failed", true},
                      DamagedSource{"h264_aac.mp4", Damage::FlippedBytes, "either", true},
                      DamagedSource{"h264_aac.mp4", Damage::BrokenMoov, "failed", false},
                      DamagedSource{"h264_aac.mp4", Damage::ChunksPastEnd, "failed", false},
                      DamagedSource{"audio_5_1.mp4", Damage::ChunksPastEnd, "failed", false}),
    [](const auto& info) {
        std::string name = std::string(zqtest::damageName(info.param.damage)) + "_" + info.param.source;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

namespace {

class SeekPastTheCutTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// A seek to a place the cut took away finds no picture: the engine reports the end (as the failure it is)
// instead of waiting for that picture for ever.
TEST_P(SeekPastTheCutTest, EndsInTheFailure)
{
    zqtest::TempDir dir;
    const std::string cut = (dir / "half.mp4").string();
    ASSERT_TRUE(zqtest::writeDamagedCopy(zqtest::mediaPath("h264_aac.mp4"), cut, Damage::FirstHalf));
    engine->play(cut, view);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_EQ(recorder->failed + recorder->ended, 0);
    engine->seek(4000, GetParam());
    ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms));
    loop.runFor(300ms);
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->ended, 0);
}

INSTANTIATE_TEST_SUITE_P(FastAndAccurate, SeekPastTheCutTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "accurate" : "fast"); });

// A FIFO (or a socket, a character device) given as a file: refused at once, never an open that waits for a
// writer for ever; the engine then stops and releases normally.
TEST_F(EngineTest, AFifoIsRefusedWithTheFailure)
{
    zqtest::TempDir dir;
    const std::string fifo = (dir / "pipe.mp4").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& source : {fifo, std::string("file://") + fifo, std::string("/dev/zero")}) {
        recorder->failed = recorder->ended = 0;
        engine->play(source, view);
        ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms)) << source;
        EXPECT_EQ(recorder->failed, 1) << source;
        EXPECT_EQ(recorder->ended, 0) << source;
    }
    engine->stop();
    EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000)) << "a release waits on the FIFO";
}

// Two minutes of sound of which no packet decodes: the engine reports the failure instead of letting the
// undecodable packets pass at the pace of play for the whole two minutes.
TEST_F(EngineTest, SoundThatNeverDecodesFailsInsteadOfPlayingSilence)
{
    zqtest::TempDir dir;
    const std::string intact = (dir / "long.m4a").string();
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                "sine=frequency=440:sample_rate=48000:duration=120 -c:a aac -b:a 32k '" + intact + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string damaged = (dir / "undecodable.m4a").string();
    ASSERT_TRUE(zqtest::writeDamagedCopy(intact, damaged, Damage::UndecodablePayload));
    engine->play(damaged, view);
    // The guard is far shorter than the source: only a play that gives up ends inside it.
    ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms)) << "no end event";
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->ended, 0);
}

// A container that states a picture size no decoder accepts (30000 x 30000 raw pictures): not one picture
// decodes and there is no sound, so the play ends in the failure rather than in a silent end.
TEST_F(EngineTest, APictureThatNeverDecodesFailsInsteadOfEnding)
{
    zqtest::TempDir dir;
    const std::string intact = (dir / "raw.avi").string();
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=16x16:r=5:d=4 "
                           "-c:v rawvideo -pix_fmt bgr24 '" + intact + "'").c_str()),
              0);
    std::string bytes = zqtest::TempDir::read(intact);
    // The main header's and the stream format's width and height, both little-endian 32-bit.
    const auto put = [&](size_t at) {
        for (size_t side = 0; side < 2; ++side)
            for (size_t b = 0; b < 4; ++b)
                bytes[at + side * 4 + b] = static_cast<char>((30000u >> (8 * b)) & 0xff);
    };
    const size_t avih = bytes.find("avih"), strf = bytes.find("strf");
    ASSERT_NE(avih, std::string::npos);
    ASSERT_NE(strf, std::string::npos);
    put(avih + 8 + 32);
    put(strf + 8 + 4);
    const std::string bogus = (dir / "huge.avi").string();
    std::ofstream(bogus, std::ios::binary) << bytes;
    engine->play(bogus, view);
    ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms)) << "no end event";
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->ended, 0);
}

// Sound alone, whatever the output does with it (here the decoder may pace it itself): the play ends, it
// does not fail for want of a picture.
TEST_F(EngineTest, SoundAloneEndsRatherThanFailing)
{
    zqtest::TempDir dir;
    const std::string song = (dir / "song.mp3").string();
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=duration=2 "
                           "-c:a libmp3lame '" + song + "'").c_str()),
              0);
    engine->play(song, view);
    ASSERT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms)) << "no end event";
    EXPECT_EQ(recorder->ended, 1);
    EXPECT_EQ(recorder->failed, 0);
}
