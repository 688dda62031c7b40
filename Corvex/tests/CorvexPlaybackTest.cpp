// Playback through the real modules: libOrvane and libVelkor loaded by name, a headless EGL
// view, SDL2's dummy audio driver.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "CorvexTestSupport.h"

using namespace corvextest;

TEST_F(EngineTest, PlaysToTheEndWithRisingProgress)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    ASSERT_TRUE(runUntil([&] { return recorder->ended > 0 || recorder->failed > 0; }, 60000ms));
    EXPECT_EQ(recorder->failed, 0);
    ASSERT_TRUE(recorder->header.has_value());
    EXPECT_EQ(recorder->header->width, 320);
    EXPECT_EQ(recorder->header->height, 240);
    EXPECT_EQ(recorder->events.front(), "header");
    ASSERT_GE(recorder->progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(recorder->progress.begin(), recorder->progress.end()));
    EXPECT_GT(recorder->progress.back(), 4000);
    EXPECT_LE(recorder->progress.back(), engine->getVideoTimeLength());
    auto stats = engine->playbackStats();
    EXPECT_GT(stats.framesShown, 60);  // 125 frames in the file; late ones may be dropped
    EXPECT_GT(view->paints(), 0);
}

TEST_F(EngineTest, PauseHoldsThePositionAndResumeMovesOn)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    loop.runFor(300ms);
    engine->pausePlay(true);
    int64_t held = engine->currentPosition();
    int64_t shown = engine->playbackStats().framesShown;
    loop.runFor(400ms);
    EXPECT_EQ(engine->currentPosition(), held);
    EXPECT_LE(engine->playbackStats().framesShown, shown + 1);
    engine->pausePlay(false);
    ASSERT_TRUE(runUntil([&] { return engine->currentPosition() > held + 200; }));
    EXPECT_GT(engine->playbackStats().framesShown, shown);
}

TEST_F(EngineTest, PauseStopsTheSoundAndResumeFeedsTheDeviceAgain)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().pcmBytesPlayed > 0; }));
    engine->pausePlay(true);
    int64_t bytes = engine->playbackStats().pcmBytesPlayed;
    loop.runFor(300ms);
    EXPECT_EQ(engine->playbackStats().pcmBytesPlayed, bytes);
    engine->pausePlay(false);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().pcmBytesPlayed > bytes; }));
    EXPECT_TRUE(engine->playbackStats().audioClock);
}

TEST_F(EngineTest, ThePositionNeverStepsBackWhenTheSoundTakesOver)
{
    // The clock runs from the first picture until the sound starts, and again after a resume; the
    // sound then drives it through speed changes.
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    std::vector<int64_t> seen;
    auto sample = [&](std::chrono::milliseconds span) {
        auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            loop.runFor(2ms);
            seen.push_back(engine->currentPosition());
        }
    };
    ASSERT_TRUE(waitFirstFrame());
    sample(800ms);
    engine->pausePlay(true);
    loop.runFor(200ms);
    engine->pausePlay(false);
    sample(800ms);
    // A speed change re-times the sound still queued at the old speed.
    engine->setPlaySpeed(2.0f);
    sample(600ms);
    engine->setPlaySpeed(1.0f);
    sample(400ms);
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << "sample " << i << " of " << seen.size();
    EXPECT_GT(seen.back(), seen.front());
}

struct SeekCase {
    const char* name;
    bool accurate;
    int64_t target;
    int64_t lowest, highest;  // where the first shown frame may lie
};

class SeekTest : public EngineTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, FirstFrameAfterSeekLandsWhereTheModeSays)
{
    const SeekCase& c = GetParam();
    // Keyframes every 50 frames (2 s at 25 fps); the first frame is at 0 ms.
    engine->play(zqtest::mediaPath("h264_aac_gop50.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    engine->seek(c.target, c.accurate);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
    auto stats = engine->playbackStats();
    // The first frame drawn after the seek is the one the seek landed on.
    int64_t landed = stats.lastShownPts;
    EXPECT_GE(landed, c.lowest) << c.name;
    EXPECT_LE(landed, c.highest) << c.name;
    ASSERT_TRUE(runUntil([&] { return !recorder->progress.empty() && recorder->progress.back() >= c.lowest; }));
}

INSTANTIATE_TEST_SUITE_P(Modes, SeekTest,
                         ::testing::Values(SeekCase{"keyframe", false, 3000, 1990, 2050},
                                           SeekCase{"accurate", true, 3000, 3000, 3080},
                                           SeekCase{"accurate on a keyframe", true, 2000, 2000, 2080}),
                         [](const auto& info) { return std::string(info.param.accurate ? "accurate" : "keyframe") +
                                                       std::to_string(info.param.target); });

// An accurate seek three seconds past its keyframe decodes its way there with more decoder threads, which it
// gives back at the next keyframe (4 s): the target is shown, and the pictures after that keyframe keep coming.
TEST_F(EngineTest, AFarAccurateSeekLandsAndPlaysOnPastTheNextKeyframe)
{
    engine->play(zqtest::mediaPath("h264_aac_gop100.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    engine->seek(3000, true);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
    const int64_t landed = engine->playbackStats().lastShownPts;
    EXPECT_GE(landed, 3000);
    EXPECT_LE(landed, 3080);
    EXPECT_TRUE(runUntil([&] { return engine->playbackStats().lastShownPts >= 4600; }))
        << "pictures stopped at " << engine->playbackStats().lastShownPts;
    EXPECT_TRUE(runUntil([&] { return recorder->ended > 0; })) << "the file plays to its end";
}

// The sound waits for the first picture and starts at its time, after play and after a seek alike; an accurate
// seek's picture is the first frame at or after the target, and the sound starts there too (not ahead of it).
struct SoundStartCase {
    const char* name;
    int64_t seekTo;  // -1: no seek
    bool accurate;
    int64_t landed;  // the first picture: frames lie at 40 k ms, keyframes every 2 s
};

class SoundStartTest : public EngineTest, public ::testing::WithParamInterface<SoundStartCase> {};

TEST_P(SoundStartTest, SoundStartsWithThePicture)
{
    const SoundStartCase& c = GetParam();
    engine->play(zqtest::mediaPath("h264_aac_gop50.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    if (c.seekTo >= 0) {
        engine->seek(c.seekTo, c.accurate);
        ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
    }
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().soundStartPts >= 0; }));
    auto stats = engine->playbackStats();
    EXPECT_EQ(stats.landedPts, c.landed) << c.name;
    EXPECT_NEAR(double(stats.soundStartPts), double(c.landed), 2.0) << c.name;
    // The clock then follows the sound from there: it moves on from the picture, not from further ahead.
    ASSERT_TRUE(runUntil([&] { return engine->currentPosition() > c.landed + 200; }));
    EXPECT_LT(engine->currentPosition(), c.landed + 1500);
}

INSTANTIATE_TEST_SUITE_P(Starts, SoundStartTest,
                         ::testing::Values(SoundStartCase{"play", -1, false, 0},
                                           SoundStartCase{"accurate", 3110, true, 3120},
                                           SoundStartCase{"keyframe", 3110, false, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, SeekWhilePausedShowsTheTargetAndResumeStartsTheSoundThere)
{
    engine->play(zqtest::mediaPath("h264_aac_gop50.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    loop.runFor(200ms);
    engine->pausePlay(true);
    loop.runFor(300ms);  // the decoder's threads fall asleep with full queues
    engine->seek(3110, true);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
    EXPECT_EQ(engine->playbackStats().landedPts, 3120);
    loop.runFor(200ms);
    // Paused: the picture is there, the sound is not.
    EXPECT_EQ(engine->playbackStats().soundStartPts, -1);
    EXPECT_EQ(engine->currentPosition(), 3120);
    engine->pausePlay(false);
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().soundStartPts >= 0; }));
    EXPECT_NEAR(double(engine->playbackStats().soundStartPts), 3120.0, 2.0);
    ASSERT_TRUE(runUntil([&] { return engine->currentPosition() > 3400; }));
}

TEST_F(EngineTest, StopWhilePausedReleases)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    engine->pausePlay(true);
    loop.runFor(300ms);  // the decoder's threads fall asleep with full queues
    engine->stop();
    EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000));
}

TEST_F(EngineTest, StopWhileOpeningSendsNothingAndReleases)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    engine->stop();
    loop.runFor(500ms);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000));
}

struct BadSource {
    const char* name;
    std::string (*path)();
};

class BadSourceTest : public EngineTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(BadSourceTest, FailsWithoutHanging)
{
    engine->play(GetParam().path(), view);
    ASSERT_TRUE(runUntil([&] { return recorder->failed > 0; }, 30000ms)) << GetParam().name;
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->headers, 0);
    engine->stop();
    EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000));
}

std::string missingPath() { return "/nonexistent/corvex/none.mp4"; }
std::string garbagePath()
{
    std::string path = ::testing::TempDir() + "corvex_garbage.mp4";
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i)
        out.put(char(rng()));
    return path;
}

INSTANTIATE_TEST_SUITE_P(Sources, BadSourceTest,
                         ::testing::Values(BadSource{"missing", &missingPath}, BadSource{"garbage", &garbagePath}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, TruncatedFileEndsOrFailsWithoutHanging)
{
    engine->play(zqtest::mediaPath("truncated.mp4"), view);
    EXPECT_TRUE(runUntil([&] { return recorder->failed + recorder->ended > 0; }, 60000ms));
}

TEST_F(EngineTest, AudioOnlyFileReportsAudioOnlyMode)
{
    engine->play(zqtest::mediaPath("audio_only.mp3"), view);
    ASSERT_TRUE(runUntil([&] { return recorder->onlyAudio > 0 || recorder->failed > 0; }));
    EXPECT_EQ(recorder->onlyAudio, 1);
    EXPECT_EQ(recorder->headers, 0);
    // With no picture to wait for, the sound starts at once, from the start of the file.
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().soundStartPts >= 0; }));
    EXPECT_LT(engine->playbackStats().soundStartPts, 100);
}

TEST_F(EngineTest, TwoEnginesPlayAtOnce)
{
    auto second = Corvex::AppleCorvex::create();
    auto secondRecorder = std::make_shared<Recorder>();
    second->setEventHandler(secondRecorder);
    auto secondView = Corvex::CXHeadlessRenderView::create(160, 120, &loop);
    ASSERT_NE(secondView, nullptr);
    engine->play(zqtest::mediaPath("h264_aac_gop12.mp4"), view);
    second->play(zqtest::mediaPath("h264_aac_gop50.mp4"), secondView);
    ASSERT_TRUE(runUntil([&] { return recorder->progress.size() >= 3 && secondRecorder->progress.size() >= 3; }));
    EXPECT_GT(engine->playbackStats().framesShown, 0);
    EXPECT_GT(second->playbackStats().framesShown, 0);
    second->stop();
}

TEST_F(EngineTest, HandlerMayPlayAgainFromTheEnd)
{
    int plays = 1;
    recorder->onEnded = [&] {
        if (plays++ < 2)
            engine->play(zqtest::mediaPath("audio_5_1.mp4"), view);
    };
    engine->play(zqtest::mediaPath("audio_5_1.mp4"), view);
    ASSERT_TRUE(runUntil([&] { return recorder->ended >= 2 || recorder->failed > 0; }, 60000ms));
    EXPECT_EQ(recorder->failed, 0);
    EXPECT_EQ(recorder->headers, 2);
}

TEST_F(EngineTest, SnapshotDrawsThePictureThroughTheRenderSystem)
{
    engine->play(zqtest::mediaPath("h264_aac.mp4"), view);
    ASSERT_TRUE(waitFirstFrame());
    engine->pausePlay(true);
    loop.runFor(100ms);
    view->paint();
    std::vector<uint8_t> pixels = view->readPixels();
    ASSERT_EQ(pixels.size(), 320u * 240u * 4u);
    // The test picture is colourful: many distinct, non-black pixels.
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60)
            ++lit;
    EXPECT_GT(lit, pixels.size() / 4 / 2);
}

// The colour of the view's pixel at (x, y), read back from what was drawn.
struct Rgb {
    int r, g, b;
};
Rgb pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    size_t i = (size_t(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}
::testing::AssertionResult near(Rgb got, Rgb want)
{
    if (std::abs(got.r - want.r) <= 40 && std::abs(got.g - want.g) <= 40 && std::abs(got.b - want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

TEST_F(EngineTest, PicturesOfNewContentAndNewSizeAreDrawnFreshly)
{
    // 0-1 s red|lime and 1-2 s blue|yellow at 320x240 (the view's size), 2-3 s white|magenta at 480x240,
    // which is letter-boxed into the 320x240 view (picture rows 40 to 200).
    struct Step {
        int64_t at;
        Rgb left, right, top;
    };
    const Rgb red{255, 0, 0}, lime{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, white{255, 255, 255},
        magenta{255, 0, 255}, black{0, 0, 0};
    const Step steps[] = {{500, red, lime, red},        {1500, blue, yellow, blue},
                          {2500, white, magenta, black}, {600, red, lime, red},
                          {2600, white, magenta, black}, {2700, white, magenta, black}};
    engine->play(zqtest::mediaPath("size_change.mkv"), view);
    ASSERT_TRUE(waitFirstFrame());
    engine->pausePlay(true);
    for (const Step& s : steps) {
        SCOPED_TRACE("seek to " + std::to_string(s.at));
        engine->seek(s.at, true);
        ASSERT_TRUE(runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0; }));
        ASSERT_GE(engine->playbackStats().landedPts, s.at);
        loop.runFor(50ms);
        view->paint();
        std::vector<uint8_t> pixels = view->readPixels();
        ASSERT_EQ(pixels.size(), 320u * 240u * 4u);
        EXPECT_TRUE(near(pixelAt(pixels, 320, 80, 120), s.left));
        EXPECT_TRUE(near(pixelAt(pixels, 320, 240, 120), s.right));
        EXPECT_TRUE(near(pixelAt(pixels, 320, 80, 10), s.top));
    }
}

TEST_F(EngineTest, PlaylistThumbnailAnswersWithAPicture)
{
    struct ThumbRecorder : Recorder {
        std::string path;
        Corvex::CXImagePtr image;
        int64_t duration = 0;
        void didRequestPlaylistThumbnail(const std::string& p, int64_t d, const Corvex::CXImagePtr& i) override
        {
            path = p, duration = d, image = i;
        }
    };
    auto thumbs = std::make_shared<ThumbRecorder>();
    engine->setEventHandler(thumbs);
    std::string file = zqtest::mediaPath("h264_aac.mp4");
    engine->requestPlaylistThumbnail(file, 2000);
    ASSERT_TRUE(runUntil([&] { return thumbs->image != nullptr; }));
    EXPECT_EQ(thumbs->path, file);
    EXPECT_EQ(thumbs->image->height, 240);
    EXPECT_EQ(thumbs->image->width, 320);
    EXPECT_NEAR(double(thumbs->duration), 5000.0, 100.0);
}

TEST_F(EngineTest, PlaylistThumbnailsOfAFolderAreAllAnsweredAndASoundOnlyFileGetsItsDuration)
{
    struct Answer {
        int64_t duration = 0;
        Corvex::CXImagePtr image;
    };
    struct ThumbRecorder : Recorder {
        std::map<std::string, Answer> answers;
        void didRequestPlaylistThumbnail(const std::string& p, int64_t d, const Corvex::CXImagePtr& i) override
        {
            Answer& a = answers[p];
            a.duration = d, a.image = i;
        }
    };
    auto thumbs = std::make_shared<ThumbRecorder>();
    engine->setEventHandler(thumbs);
    const std::string video = zqtest::mediaPath("h264_aac.mp4");
    const std::string sound = zqtest::mediaPath("audio_only.mp3");
    const std::string resized = zqtest::mediaPath("size_change.mkv");
    const std::string missing = zqtest::mediaPath("no-such-file.mp4");
    // A folder's worth of requests at once, as the rows of a playlist make them; the position the
    // rows ask for lies past the end of these short files. An unreadable entry holds up no other.
    for (const std::string& path : {video, missing, sound, resized, video})
        engine->requestPlaylistThumbnail(path, 60000);
    ASSERT_TRUE(runUntil([&] { return thumbs->answers.size() == 3; }));
    loop.runFor(200ms);
    EXPECT_EQ(thumbs->answers.count(missing), 0u);

    const Answer& pictured = thumbs->answers[video];
    ASSERT_NE(pictured.image, nullptr) << "a position past the end takes a picture from the middle";
    EXPECT_EQ(pictured.image->height, 240);
    EXPECT_EQ(pictured.image->width, 320);
    EXPECT_NEAR(double(pictured.duration), 5000.0, 100.0);
    EXPECT_NE(thumbs->answers[resized].image, nullptr);

    const Answer& heard = thumbs->answers[sound];
    EXPECT_EQ(heard.image, nullptr);
    EXPECT_NEAR(double(heard.duration), 4000.0, 150.0);
}
