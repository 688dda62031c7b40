// Playback through the exported interface on generated media: frames, seeks, end of play, failures.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>

#include "PlaybackHost.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;

namespace {

struct FramesCase {
    const char* file;
    int threads;
    bool highBitDepth;
    int expectedBits;
};

std::ostream& operator<<(std::ostream& os, const FramesCase& c)
{
    return os << c.file << " threads " << c.threads << (c.highBitDepth ? " high bit depth" : "");
}

class FramesTest : public PlaybackTest, public ::testing::WithParamInterface<FramesCase> {};

}  // namespace

// Every decoded frame comes out once, in presentation order, with the time ffprobe gives it.
TEST_P(FramesTest, EveryFrameOnceInOrderWithItsTime)
{
    const FramesCase& c = GetParam();
    const std::string path = zqtest::mediaPath(c.file);
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_FALSE(expected.empty());

    makeDecoder();
    setInt(MDO_VIDEO_DECODE_THREAD_NUM, c.threads);
    if (c.highBitDepth)
        decoder->setPreferedOperation(PREFER_HIGH_BIT_DEPTH, true);
    open(path);
    ASSERT_EQ(openResult(), 1);
    const std::vector<PulledFrame> frames = pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);

    std::vector<int64_t> times;
    for (const PulledFrame& f : frames)
        times.push_back(f.pts);
    EXPECT_EQ(times, expected);
    for (const PulledFrame& f : frames) {
        EXPECT_EQ(f.colorFormat, VFC_YUV420P);
        EXPECT_EQ(f.bits, c.expectedBits);
        EXPECT_EQ(f.pitch, f.width * (c.expectedBits > 8 ? 2 : 1));
    }

    // Announcements: video info before begin play (events of the sound and demux threads may come between
    // the two), one end of source, one end of play.
    const auto events = recorder.events();
    auto at = [&](int event) {
        return std::find_if(events.begin(), events.end(), [&](const PlaybackEvent& e) { return e.event == event; });
    };
    ASSERT_NE(at(MDT_VideoInfo), events.end());
    ASSERT_NE(at(MDT_BeginPlay), events.end());
    EXPECT_LT(at(MDT_VideoInfo), at(MDT_BeginPlay));
    EXPECT_EQ(at(MDT_VideoInfo)->size, 68);
    EXPECT_EQ(at(MDT_VideoInfo)->data, at(MDT_BeginPlay)->data);
    EXPECT_EQ(recorder.count(MDT_DemuxEof), 1u);
    EXPECT_LT(at(MDT_DemuxEof), at(MDT_PlayEnded));
    EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);
}

INSTANTIATE_TEST_SUITE_P(GeneratedMedia, FramesTest,
                         ::testing::Values(FramesCase{"h264_aac_gop12.mp4", 1, false, 8},
                                           FramesCase{"h264_aac_gop12.mp4", 4, false, 8},
                                           FramesCase{"h264_aac_gop1.mp4", 2, false, 8},
                                           FramesCase{"h264_aac_gop250.mp4", 3, false, 8},
                                           FramesCase{"two_audio_tracks.mkv", 1, false, 8},
                                           FramesCase{"hevc_10bit.mkv", 1, false, 8},
                                           FramesCase{"hevc_10bit.mkv", 4, true, 10},
                                           FramesCase{"h264_late_keyframe.mkv", 1, false, 8},
                                           // 0: the codec library picks the count, which it then reports back.
                                           FramesCase{"h264_aac_gop12.mp4", 0, false, 8},
                                           FramesCase{"hevc_10bit.mkv", 0, true, 10}));

namespace {

bool filterLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libavfilter.so") != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Interlaced pictures go through the deinterlacer, whose library is opened for them: every frame still
// comes out once, in order, with its own time.
TEST_F(PlaybackTest, InterlacedPicturesAreDeinterlacedWithTheLibraryOpenedForThem)
{
    const std::string path = zqtest::mediaPath("h264_interlaced.mkv");
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_EQ(expected.size(), 50u);
    makeDecoder();
    setInt(MDO_VIDEO_DECODE_THREAD_NUM, 2);
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    for (const PulledFrame& f : pullToEnd()) {
        times.push_back(f.pts);
        EXPECT_EQ(f.width, 320);
        EXPECT_EQ(f.height, 240);
    }
    EXPECT_EQ(times, expected);
    EXPECT_TRUE(filterLibraryMapped());
}

// The deinterlacer looks one picture ahead: each picture still shows with its own time, from the first
// (which waits for the second) to the last (let go at the end), and after an exact seek the picture it
// looked ahead to before the seek is gone. Frame k of the file is flat grey 16 + 4k.
TEST_F(PlaybackTest, DeinterlacedPicturesShowWithTheirOwnTime)
{
    const std::string path = zqtest::mediaPath("h264_interlaced_ramp.mkv");
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_EQ(expected.size(), 50u);
    std::vector<std::string> wrong;
    auto checkGrey = [&](IVideoFrameBuffer* frame) {
        const double luma = centreLuma(frame);
        if (std::abs(luma - (16.0 + 4.0 * double(frame->pts() / 40))) > 1.5)
            wrong.push_back(std::to_string(frame->pts()) + " ms: " + std::to_string(luma));
    };
    inspectFrame = checkGrey;

    makeDecoder();
    setInt(MDO_VIDEO_DECODE_THREAD_NUM, 2);
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    for (const PulledFrame& f : pullToEnd())
        times.push_back(f.pts);
    EXPECT_EQ(times, expected);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);

    // Back to an exact place well before the end: what shows first is the picture there.
    wrong.clear();
    std::vector<int64_t> after;
    inspectFrame = [&](IVideoFrameBuffer* frame) {
        if (recorder.count(MDT_SeekCompleted) == 0)
            return;
        after.push_back(frame->pts());
        checkGrey(frame);
    };
    setInt(MDO_ENABLE_ACCURATE_SEEK, 1);
    const size_t ends = recorder.count(MDT_PlayEnded);
    decoder->seek(1000);
    pullUntil([&] { return recorder.count(MDT_PlayEnded) > ends; });
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), 1000);
    EXPECT_EQ(after.back(), expected.back());
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

namespace {

struct SeekCase {
    const char* file;
    int64_t target;
    bool accurate;
    int64_t firstShown;
};

std::ostream& operator<<(std::ostream& os, const SeekCase& c)
{
    return os << c.file << " to " << c.target << (c.accurate ? " accurate" : " keyframe");
}

class SeekTest : public PlaybackTest, public ::testing::WithParamInterface<SeekCase> {};

}  // namespace

// The first frame after a seek is the keyframe at or before the target, or with accurate seeking the first
// frame at or after it; playback then goes on frame by frame to the end.
TEST_P(SeekTest, FirstFrameLandsWhereItMust)
{
    const SeekCase& c = GetParam();
    const std::string path = zqtest::mediaPath(c.file);
    const std::vector<int64_t> all = probeFrameTimes(path);
    makeDecoder();
    setInt(MDO_ENABLE_ACCURATE_SEEK, c.accurate ? 1 : 0);
    open(path);
    ASSERT_EQ(openResult(), 1);
    decoder->seek(c.target);

    // A frame counts once the seek has reported completion, or when the report comes inside its own call.
    std::vector<int64_t> after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int64_t lastPts = INT64_MIN / 2;
    int idle = 0;
    while (std::chrono::steady_clock::now() < deadline && recorder.count(MDT_PlayEnded) == 0) {
        const size_t before = recorder.count(MDT_SeekCompleted);
        PulledFrame f{};
        takeSound(lastPts, idle > 20);
        if (!pullOne(f)) {
            ++idle;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        idle = 0;
        lastPts = f.pts;
        if (before > 0 || recorder.count(MDT_SeekCompleted) > 0)
            after.push_back(f.pts);
    }
    pullToEnd();
    const auto seeks = recorder.eventsOf(MDT_SeekCompleted);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_GT(seeks[0].intValue(), 0);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), c.firstShown);
    // From there on the file plays without a gap.
    auto from = std::find(all.begin(), all.end(), after.front());
    ASSERT_NE(from, all.end());
    EXPECT_EQ(after, std::vector<int64_t>(from, all.end()));
}

// With their edit lists the MP4 frames lie at 40 k ms: gop50 has keyframes at 0, 2000, 4000, gop250 only at 0.
// The late file (edit list applied when it was made) has its first at 1000.
INSTANTIATE_TEST_SUITE_P(GeneratedMedia, SeekTest,
                         ::testing::Values(SeekCase{"h264_aac_gop50.mp4", 3100, false, 2000},
                                           SeekCase{"h264_aac_gop50.mp4", 3100, true, 3120},
                                           SeekCase{"h264_aac_gop50.mp4", 4000, true, 4000},
                                           SeekCase{"h264_aac_gop250.mp4", 2500, false, 0},
                                           SeekCase{"h264_aac_gop250.mp4", 2500, true, 2520},
                                           SeekCase{"h264_late_keyframe.mkv", 500, true, 1000},
                                           SeekCase{"h264_late_keyframe.mkv", 500, false, 1000},
                                           SeekCase{"h264_late_keyframe.mkv", 2200, true, 2200}));

// After the end, a seek back resumes reading: the end of the source and of play are reported again.
TEST_F(PlaybackTest, SeekAfterTheEndPlaysAgain)
{
    makeDecoder();
    open(zqtest::mediaPath("h264_aac_gop12.mp4"));
    ASSERT_EQ(openResult(), 1);
    pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    decoder->seek(4000);
    const auto frames = pullUntil([&] { return recorder.count(MDT_PlayEnded) >= 2; });
    EXPECT_EQ(recorder.count(MDT_DemuxEof), 2u);
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 2u);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().pts, 4000);
}

// With video decoding switched off no frame can answer a seek: seeks still complete, one after another.
TEST_F(PlaybackTest, SeeksCompleteWhileVideoDecodingIsOff)
{
    makeDecoder();
    open(zqtest::mediaPath("h264_aac_gop12.mp4"));
    ASSERT_EQ(openResult(), 1);
    decoder->setDecodeEnable(DECODE_AUDIO);
    decoder->seek(1000);
    ASSERT_TRUE(recorder.waitFor(MDT_SeekCompleted));
    decoder->seek(3000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorder.count(MDT_SeekCompleted) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(recorder.count(MDT_SeekCompleted), 2u);
    for (const auto& e : recorder.eventsOf(MDT_SeekCompleted))
        EXPECT_EQ(e.intValue(), 1);
}

// A seek the source cannot serve fails, and the pictures go on from where they were: none lost, none twice.
TEST_F(PlaybackTest, FailedSeekLeavesThePicturesGoingOn)
{
    // The bare stream is the video of this file, copied: it has as many pictures (and no times of its own).
    const size_t expected = probeFrameTimes(zqtest::mediaPath("h264_aac_gop12.mp4")).size();
    const std::string path = zqtest::mediaPath("h264_raw.h264");
    ASSERT_GT(expected, 10u);
    makeDecoder();
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<PulledFrame> frames;
    const auto start = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (frames.size() < 5 && std::chrono::steady_clock::now() < start) {
        PulledFrame f{};
        if (pullOne(f))
            frames.push_back(f);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(frames.size(), 5u);
    decoder->seek(2000);
    ASSERT_TRUE(recorder.waitFor(MDT_SeekCompleted));
    EXPECT_LT(recorder.eventsOf(MDT_SeekCompleted).front().intValue(), 0);
    const std::vector<PulledFrame> rest = pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    frames.insert(frames.end(), rest.begin(), rest.end());
    EXPECT_EQ(frames.size(), expected);
}

// An audio-only file announces begin play without data and plays to its end without a video thread.
TEST_F(PlaybackTest, AudioOnlySourceEnds)
{
    makeDecoder();
    open(zqtest::mediaPath("audio_only.mp3"));
    ASSERT_EQ(openResult(), 1);
    // The end of play waits for the host to take the sound.
    EXPECT_TRUE(pullToEnd().empty());
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    const auto begin = recorder.eventsOf(MDT_BeginPlay);
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].size, 0);
    EXPECT_EQ(recorder.count(MDT_VideoInfo), 0u);
}

namespace {

struct FailureCase {
    const char* name;
    bool generated;
    int openResult;
    bool playFails;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c)
{
    return os << c.name;
}

class FailureTest : public PlaybackTest, public ::testing::WithParamInterface<FailureCase> {};

}  // namespace

// Broken sources end with a failure event and let go of the decoder; nothing crashes or hangs.
TEST_P(FailureTest, EndsWithAFailureEvent)
{
    const FailureCase& c = GetParam();
    makeDecoder();
    open(c.generated ? zqtest::mediaPath(c.name) : std::string(c.name));
    ASSERT_EQ(openResult(), c.openResult);
    if (c.playFails) {
        ASSERT_TRUE(recorder.waitFor(MDT_PlayFailed));
        // What was readable still plays out to an end.
        const auto frames = pullToEnd();
        EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
        EXPECT_FALSE(frames.empty());
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Nothing follows a failed open.
        const auto events = recorder.events();
        EXPECT_EQ(events.back().event, MDT_OpenResult);
    }
    decoder->release();
    decoder = nullptr;
}

INSTANTIATE_TEST_SUITE_P(BrokenSources, FailureTest,
                         ::testing::Values(FailureCase{"truncated.mp4", true, 1, true},
                                           FailureCase{"random_bytes.bin", true, 0, false},
                                           FailureCase{"/nonexistent/missing.mp4", false, 0, false}));

namespace {

struct SoundChunk {
    int64_t pts;
    double ms;
};

}  // namespace

// With accurate seeking the sound starts at the target itself, to the sample: nothing before it is handed out,
// and the frames from there follow each other without a gap. The picture is the first frame at or after it
// (the frames lie at 40 k ms).
TEST_F(PlaybackTest, AccurateSeekStartsTheSoundAtTheTarget)
{
    makeDecoder();
    setInt(MDO_ENABLE_ACCURATE_SEEK, 1);
    open(zqtest::mediaPath("h264_aac_gop50.mp4"));
    ASSERT_EQ(openResult(), 1);
    decoder->seek(3110);
    // Like a host, sound is left in the decoder until the seek's picture has come.
    std::vector<int64_t> pictures;
    std::vector<SoundChunk> sound;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && (pictures.size() < 10 || sound.size() < 10)) {
        PulledFrame f{};
        if (pullOne(f)) {
            if (recorder.count(MDT_SeekCompleted) > 0)
                pictures.push_back(f.pts);
            continue;
        }
        if (pictures.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
            auto* audio = static_cast<IAudioFrameBuffer*>(frame);
            sound.push_back(SoundChunk{frame->pts(), audio->frameSize() * 1000.0 / audio->sampleRate()});
            decoder->popFrameBuffer(false);
            frame->release();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front(), 3120);
    ASSERT_GE(sound.size(), 2u);
    EXPECT_EQ(sound.front().pts, 3110);
    for (size_t i = 1; i < sound.size(); ++i)
        EXPECT_NEAR(double(sound[i].pts), double(sound[i - 1].pts) + sound[i - 1].ms, 1.0) << "frame " << i;
}

// Every sound frame carries the time of its first sample: from the start of the source they follow each other
// without a gap or an overlap.
TEST_F(PlaybackTest, SoundFramesCarryTheTimeOfTheirFirstSample)
{
    makeDecoder();
    open(zqtest::mediaPath("tone_500_stereo.wav"));
    ASSERT_EQ(openResult(), 1);
    std::vector<SoundChunk> sound;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && recorder.count(MDT_PlayEnded) == 0) {
        if (IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
            auto* audio = static_cast<IAudioFrameBuffer*>(frame);
            sound.push_back(SoundChunk{frame->pts(), audio->frameSize() * 1000.0 / audio->sampleRate()});
            decoder->popFrameBuffer(false);
            frame->release();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_GE(sound.size(), 10u);
    EXPECT_EQ(sound.front().pts, 0);
    for (size_t i = 1; i < sound.size(); ++i)
        EXPECT_NEAR(double(sound[i].pts), double(sound[i - 1].pts) + sound[i - 1].ms, 1.0) << "frame " << i;
}

// A host that stops taking frames (paused) leaves the decoder's threads asleep with full queues; a seek or a
// release must still wake them.
TEST_F(PlaybackTest, SeekAndReleaseWakeAnIdleDecoder)
{
    makeDecoder();
    open(zqtest::mediaPath("h264_aac_gop50.mp4"));
    ASSERT_EQ(openResult(), 1);
    // A few pictures, then nothing is taken any more.
    int pulled = 0;
    const auto start = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pulled < 5 && std::chrono::steady_clock::now() < start) {
        PulledFrame f{};
        if (pullOne(f))
            ++pulled;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(pulled, 5);
    // Idle: every queue fills and the threads go to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    decoder->seek(4100);
    std::vector<int64_t> after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && after.empty()) {
        PulledFrame f{};
        if (pullOne(f) && recorder.count(MDT_SeekCompleted) > 0)
            after.push_back(f.pts);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front(), 4120);  // accurate seeking is the default
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Released from the idle state on another thread, so that a hang fails the test instead of blocking it.
    zq::md::IOrvaneEx* idle = decoder;
    decoder = nullptr;
    auto released = std::async(std::launch::async, [idle] { idle->release(); });
    EXPECT_EQ(released.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// Seeks one after another, forward and back, each land on their own first frame at or after the target.
TEST_F(PlaybackTest, SeeksInARowEachLandOnTheirTarget)
{
    makeDecoder();
    setInt(MDO_ENABLE_ACCURATE_SEEK, 1);
    open(zqtest::mediaPath("h264_aac_gop50.mp4"));
    ASSERT_EQ(openResult(), 1);
    const std::vector<std::pair<int64_t, int64_t>> seeks = {{3110, 3120}, {1000, 1000}, {4100, 4120}, {0, 0}, {2500, 2520}};
    std::vector<int64_t> landed;
    for (const auto& s : seeks) {
        const size_t done = recorder.count(MDT_SeekCompleted);
        decoder->seek(s.first);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int64_t first = -1;
        while (first < 0 && std::chrono::steady_clock::now() < deadline) {
            takeSound(INT64_MAX / 2, true);
            PulledFrame f{};
            if (pullOne(f) && recorder.count(MDT_SeekCompleted) > done)
                first = f.pts;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        landed.push_back(first);
    }
    std::vector<int64_t> expected;
    for (const auto& s : seeks)
        expected.push_back(s.second);
    EXPECT_EQ(landed, expected);
}
