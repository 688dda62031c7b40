// The decoder's timeline against the ffmpeg command line's: every picture and every sample carries the time
// the file presents it at (edit lists, B-frame delay, AAC and Opus priming, codec delay, start offsets), so a
// white flash and a beep made at the same instant come out with the same time.
#include <cmath>

#include "PlaybackHost.h"
#include "zqtest/MediaTimeline.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;

namespace {

// Black pictures with one white frame at 0.6 s of every second and a beep starting at the same instants
// (2.08 s, 3.08 s, ... in the transport stream, whose timeline starts at 1.46 s; 0.28 s, 1.28 s in the cut file,
// whose edit list hides the pictures and sound before its cut).
const char* const kClips[] = {"sync_x264_aac_25.mp4",  "sync_x264_aac_30.mp4", "sync_x264_aac_25.mov",
                              "sync_x264_aac_25_cut.mp4", "sync_x264_opus_25.mkv", "sync_x264_aac_25.ts",
                              "sync_theora_opus_25.ogg"};

class TimelineTest : public PlaybackTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(TimelineTest, PicturesCarryTheTimesTheFilePresentsThemAt)
{
    const std::string path = zqtest::mediaPath(GetParam());
    const std::vector<int64_t> all = probeFrameTimes(path);
    const std::vector<int64_t> white = zqtest::probeWhiteFrameTimes(path);
    ASSERT_FALSE(all.empty());
    ASSERT_GE(white.size(), 2u);

    makeDecoder();
    std::vector<int64_t> seenWhite;
    inspectFrame = [&](IVideoFrameBuffer* frame) {
        if (centreLuma(frame) > 128)
            seenWhite.push_back(frame->pts());
    };
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    for (const PulledFrame& f : pullToEnd())
        times.push_back(f.pts);
    EXPECT_EQ(times, all);
    EXPECT_EQ(seenWhite, white);
}

TEST_P(TimelineTest, SoundCarriesTheTimesTheFilePresentsItAt)
{
    const std::string path = zqtest::mediaPath(GetParam());
    const double firstSample = zqtest::probeFirstAudioTime(path);
    const std::vector<double> beeps = zqtest::probeBeepOnsets(path);
    ASSERT_GE(beeps.size(), 2u);

    makeDecoder();
    open(path);
    ASSERT_EQ(openResult(), 1);
    // Sound alone, as a host plays it: pictures are taken and let go. Blocks cut from one decoded frame share
    // its time; the samples then run on from the block before.
    std::vector<double> heard;
    zqtest::BeepScan scan;
    double firstTime = NAN, next = 0;
    int64_t lastPts = INT64_MIN;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        bool got = false;
        while (IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
            auto* audio = static_cast<IAudioFrameBuffer*>(frame);
            int size = 0;
            const uint8_t* data = frame->buffer(&size);
            const bool isFloat = audio->sampleFmt() == ASF_FLOAT;
            ASSERT_TRUE(isFloat || audio->sampleFmt() == ASF_S16);
            const int frames = std::min(audio->frameSize(), size / (audio->channel() * (isFloat ? 4 : 2)));
            const double at = frame->pts() == lastPts ? next : double(frame->pts());
            if (std::isnan(firstTime))
                firstTime = at;
            scan.feed(data, frames, audio->channel(), isFloat, audio->sampleRate(), at, heard);
            lastPts = frame->pts();
            next = at + frames * 1000.0 / audio->sampleRate();
            decoder->popFrameBuffer(false);
            frame->release();
            got = true;
        }
        PulledFrame ignored{};
        while (pullOne(ignored)) {
        }
        if (!got) {
            if (recorder.count(MDT_PlayEnded) > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Times are whole milliseconds: within one of ffprobe's.
    EXPECT_NEAR(firstTime, firstSample, 1.0);
    ASSERT_EQ(heard.size(), beeps.size());
    for (size_t i = 0; i < beeps.size(); ++i)
        EXPECT_NEAR(heard[i], beeps[i], 1.5) << "beep " << i;
}

INSTANTIATE_TEST_SUITE_P(Containers, TimelineTest, ::testing::ValuesIn(kClips), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});
