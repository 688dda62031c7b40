// The engine's positions are the file's own times: the picture drawn at a position is the frame the ffmpeg
// command line decodes for that time, and the sound starts at the first picture's instant of the file, at
// play and after a seek. Clips: black pictures with one white frame and a beep at 0.6 s of every second.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

#include "CorvexTestSupport.h"
#include "zqtest/MediaTimeline.h"

using namespace corvextest;

namespace {

const char* const kClips[] = {"sync_x264_aac_25.mp4",  "sync_x264_aac_30.mp4", "sync_x264_aac_25.mov",
                              "sync_x264_aac_25_cut.mp4", "sync_x264_opus_25.mkv", "sync_x264_aac_25.ts",
                              "sync_theora_opus_25.ogg"};

class TimelineTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Seeks accurately while paused and tells whether the picture then drawn is white.
    bool drawnWhiteAt(int64_t ms)
    {
        engine->seek(ms, true);
        EXPECT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; })) << "seek to " << ms;
        view->paint();
        return view->centreBrightness(16, 16) > 128;
    }
};

}  // namespace

TEST_P(TimelineTest, TheFrameDrawnAtAPositionIsTheFilesFrameForThatTime)
{
    const std::string path = zqtest::mediaPath(GetParam());
    const std::vector<int64_t> frames = zqtest::probeVideoFrameTimes(path);
    const std::vector<int64_t> white = zqtest::probeWhiteFrameTimes(path);
    const double firstSample = zqtest::probeFirstAudioTime(path);
    ASSERT_GE(white.size(), 2u);
    auto flash = std::find(frames.begin(), frames.end(), white[1]);
    ASSERT_TRUE(flash != frames.begin() && flash != frames.end() && flash + 1 != frames.end());

    engine->play(path, view);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().soundStartPts >= 0; }));
    auto stats = engine->playbackStats();
    // The first picture is the file's first frame; sound before it is cut, so both start at the later of the two.
    EXPECT_EQ(stats.landedPts, frames.front());
    EXPECT_NEAR(double(stats.soundStartPts), std::max(double(frames.front()), firstSample), 2.0);

    engine->pausePlay(true);
    // The flash, the frame before it and the frame after it, each drawn at its own position.
    const struct {
        int64_t at;
        bool white;
    } checks[] = {{*(flash - 1), false}, {*flash, true}, {*(flash + 1), false}, {white[0], true}};
    for (const auto& c : checks) {
        EXPECT_EQ(drawnWhiteAt(c.at), c.white) << "at " << c.at;
        EXPECT_EQ(engine->playbackStats().landedPts, c.at);
        EXPECT_EQ(engine->currentPosition(), c.at);
    }
    // Resumed after the last seek, the sound starts with that picture.
    engine->pausePlay(false);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().soundStartPts >= 0; }));
    EXPECT_NEAR(double(engine->playbackStats().soundStartPts), double(white[0]), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Containers, TimelineTest, ::testing::ValuesIn(kClips), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

// A host busy elsewhere while the first picture waits to be drawn: the clock of a shown view holds at that
// picture until it is drawn, however late; a hidden view, which may never paint, lets the clock run without it.
TEST_F(EngineTest, TheClockWaitsForTheFirstPictureOfAShownViewAndNotOfAHiddenOne)
{
    const std::string path = zqtest::mediaPath("sync_x264_aac_25.mp4");
    const std::vector<int64_t> frames = zqtest::probeVideoFrameTimes(path);
    ASSERT_FALSE(frames.empty());
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown view" : "hidden view");
        view->setShown(shown);
        engine->play(path, view);
        const int64_t paintsBefore = view->paints();
        // The run loop does not run here, so nothing is painted: a second is far longer than the short wait
        // a hidden view gets, and long enough for the engine to have its first picture on most machines.
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < busyUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (shown) {
            EXPECT_LE(engine->currentPosition(), frames.front()) << "the clock started before the picture was drawn";
        } else {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (engine->currentPosition() <= frames.front() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_GT(engine->currentPosition(), frames.front()) << "the clock waits for a view that does not paint";
        }
        EXPECT_EQ(view->paints(), paintsBefore);
        ASSERT_TRUE(waitFirstFrame());
        if (shown) {
            EXPECT_EQ(engine->playbackStats().landedPts, frames.front());
        }
        // Either way the clock runs on once pictures are drawn.
        const int64_t at = engine->currentPosition();
        EXPECT_TRUE(runUntil([&] { return engine->currentPosition() > at; }));
        engine->stop();
        loop.runFor(std::chrono::milliseconds(50));
    }
}
