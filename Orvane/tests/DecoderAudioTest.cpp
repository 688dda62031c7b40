// Audio out of the decoder module, compared with the ffmpeg command line's decode of the same stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PlaybackHost.h"
#include "zqtest/TestMedia.h"

namespace {

// The stream as the ffmpeg command line decodes it, as interleaved 16-bit samples.
// The decoder mixes down with swresample's rematrix volume set (1.2, more when channels are dropped), so the
// reference is resampled the same way.
std::vector<int16_t> ffmpegPcm(const std::string& path, int audioIndex, int rate, double rematrixVolume = 1.2,
                               double gain = 1.0)
{
    std::string command = "ffmpeg -v error -nostdin ";
    command += "-i '" + path + "' -map 0:a:" + std::to_string(audioIndex) +
               " -af aresample=out_chlayout=stereo:out_sample_fmt=s16:out_sample_rate=" + std::to_string(rate) +
               ":rematrix_volume=" + std::to_string(rematrixVolume);
    if (gain != 1.0)
        command += ",volume=" + std::to_string(gain) + ":precision=fixed";
    command += " -f s16le -";
    std::vector<int16_t> pcm;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return pcm;
    int16_t block[4096];
    size_t n;
    while ((n = std::fread(block, sizeof(int16_t), 4096, pipe)) > 0)
        pcm.insert(pcm.end(), block, block + n);
    pclose(pipe);
    return pcm;
}

// Frequency of a steady tone from its zero crossings on one channel.
double toneFrequency(const std::vector<int16_t>& pcm, int channels, int rate, size_t from = 0, size_t to = SIZE_MAX)
{
    const size_t frames = pcm.size() / channels;
    to = std::min(to, frames);
    if (to <= from + 2)
        return 0;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const int a = pcm[(i - 1) * channels];
        const int b = pcm[i * channels];
        if (a < 0 && b >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

struct AudioChunk {
    int64_t pts;
    int samples;
    int rate;
    int channels;
    int format;
    int flags;
    int bytes;
    size_t offset;  // in samples of the pcm
};

class AudioPlaybackTest : public PlaybackTest {
protected:
    // Takes every waiting audio frame and drops every video frame, as a host that plays sound only.
    // Takes every sound frame ready now; `onEach` runs after each one, so a test acts at the frame it waits for.
    bool pullAudio(const std::function<void()>& onEach = {})
    {
        bool got = false;
        while (zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
            auto* audio = static_cast<zq::md::IAudioFrameBuffer*>(frame);
            int size = 0;
            uint8_t* data = frame->buffer(&size);
            const int bytesPerSample = audio->sampleFmt() == zq::md::ASF_S16 ? 2 : 4;
            const int used = audio->frameSize() * audio->channel() * bytesPerSample;
            chunks.push_back(AudioChunk{frame->pts(), audio->frameSize(), audio->sampleRate(), audio->channel(),
                                        audio->sampleFmt(), audio->flags(), size, pcm.size()});
            if (audio->sampleFmt() == zq::md::ASF_S16 && data && used <= size) {
                const auto* samples = reinterpret_cast<const int16_t*>(data);
                pcm.insert(pcm.end(), samples, samples + used / 2);
            }
            decoder->popFrameBuffer(false);
            frame->release();
            got = true;
            if (onEach)
                onEach();
        }
        PulledFrame video{};
        while (pullOne(video))
            lastVideoPts = std::max(lastVideoPts, video.pts);
        return got;
    }
    void playToEnd(const std::function<void()>& onEach = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            const bool got = pullAudio(onEach);
            if (!got) {
                if (recorder.count(zq::md::MDT_PlayEnded) > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        pullAudio();
    }
    void setFloat(zq::md::OrvaneOptions option, float value)
    {
        ASSERT_TRUE(decoder->setOption(option, &value, sizeof(value)));
    }

    std::vector<AudioChunk> chunks;
    std::vector<int16_t> pcm;
    int64_t lastVideoPts = INT64_MIN;  // the latest picture taken
};

struct PcmCase {
    const char* file;
    int rate;
    double rematrixVolume;
    float gain;
};

class AudioPcmTest : public AudioPlaybackTest, public ::testing::WithParamInterface<PcmCase> {};

TEST_P(AudioPcmTest, MatchesFfmpegDecode)
{
    const PcmCase c = GetParam();
    const std::string path = zqtest::mediaPath(c.file);
    makeDecoder();
    if (c.gain != 1.0f)
        setFloat(zq::md::MDO_AUDIO_VOLUME_ENHANCE_WEIGHT, c.gain);
    open(path);
    ASSERT_EQ(openResult(), 1);
    playToEnd();
    ASSERT_FALSE(chunks.empty());
    const std::vector<int16_t> reference = ffmpegPcm(path, 0, c.rate, c.rematrixVolume, c.gain);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(pcm.size(), reference.size()) << "samples out " << pcm.size() / 2 << ", ffmpeg " << reference.size() / 2;
    const size_t n = std::min(pcm.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(pcm[i] - reference[i]));
    EXPECT_LE(worst, c.gain == 1.0f ? 1 : 2) << c.file;
    // Full frames of the configured size; only the last one is short, and it says how much it holds.
    for (size_t i = 0; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].samples, 2048) << i;
        EXPECT_EQ(chunks[i].bytes, 2048 * 4) << i;
        EXPECT_EQ(chunks[i].channels, 2);
        EXPECT_EQ(chunks[i].rate, c.rate);
    }
    const AudioChunk& last = chunks.back();
    EXPECT_LE(last.samples, 2048);
    EXPECT_EQ(last.samples * 4, last.bytes);
    const auto format = recorder.eventsOf(zq::md::MDT_AudioFormat);
    ASSERT_EQ(format.size(), 1u);
    ASSERT_EQ(format[0].size, 16);
    zq::md::AudioFormatInfo info{};
    std::memcpy(&info, format[0].data.data(), sizeof(info));
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.channelLayout, 3);
    EXPECT_EQ(info.sampleFormat, zq::md::ASF_S16);
    EXPECT_EQ(info.samplesPerFrame, 2048);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioPcmTest,
                         ::testing::Values(PcmCase{"h264_aac.mp4", 48000, 1.2, 1.0f},       // mono AAC to stereo
                                           PcmCase{"audio_5_1.mp4", 48000, 3.6213, 1.0f},   // 5.1 with LFE down to stereo
                                           PcmCase{"audio_only.mp3", 48000, 1.2, 1.0f},     // no video at all
                                           // already the output format: passed on untouched
                                           PcmCase{"tone_500_stereo.wav", 44100, 1.0, 1.0f},
                                           PcmCase{"tone_500_stereo.wav", 44100, 1.0, 0.5f}));

TEST_F(AudioPlaybackTest, AudioOnlySourceAnnouncesItsMode)
{
    makeDecoder();
    open(zqtest::mediaPath("audio_only.mp3"));
    ASSERT_EQ(openResult(), 1);
    playToEnd();
    const auto mode = recorder.eventsOf(zq::md::MDT_OnlyAudioMode);
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].intValue(), 1);
    EXPECT_EQ(recorder.count(zq::md::MDT_AudioHeader), 1u);
    const auto tracks = recorder.eventsOf(zq::md::MDT_AudioTracks);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].size, 3096 + 2064);
}

struct TempoCase {
    float speed;
    const char* file;
    int rate;
    double frequency;
};

class AudioTempoTest : public AudioPlaybackTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(AudioTempoTest, KeepsDurationRatioAndPitch)
{
    const float speed = GetParam().speed;
    const std::string path = zqtest::mediaPath(GetParam().file);
    const int rate = GetParam().rate;
    makeDecoder();
    decoder->setAudioSpeed(speed);
    open(path);
    ASSERT_EQ(openResult(), 1);
    playToEnd();
    const std::vector<int16_t> reference = ffmpegPcm(path, 0, rate);
    ASSERT_FALSE(reference.empty());
    ASSERT_FALSE(pcm.empty());
    const double ratio = static_cast<double>(pcm.size()) / static_cast<double>(reference.size());
    EXPECT_NEAR(ratio * speed, 1.0, 0.01) << "speed " << speed << " ratio " << ratio;
    // Away from the edges, where the tempo changer fades in and out.
    const size_t frames = pcm.size() / 2;
    const double frequency = toneFrequency(pcm, 2, rate, frames / 10, frames - frames / 10);
    EXPECT_NEAR(frequency / GetParam().frequency, 1.0, 0.02) << "speed " << speed << " frequency " << frequency;
}

INSTANTIATE_TEST_SUITE_P(Speeds, AudioTempoTest,
                         ::testing::Values(TempoCase{0.5f, "tone_500_stereo.wav", 44100, 500.0},
                                           TempoCase{1.5f, "tone_500_stereo.wav", 44100, 500.0},
                                           TempoCase{2.0f, "tone_500_stereo.wav", 44100, 500.0},
                                           TempoCase{2.0f, "audio_only.mp3", 48000, 440.0}));

TEST_F(AudioPlaybackTest, OtherOutputFormatAtAnotherSpeedGivesNoFrames)
{
    makeDecoder();
    setInt(zq::md::MDO_AUDIO_OUTPUT_FORMAT, zq::md::ASF_FLOAT);
    decoder->setAudioSpeed(1.5f);
    open(zqtest::mediaPath("tone_500_stereo.wav"));
    ASSERT_EQ(openResult(), 1);
    playToEnd();
    EXPECT_TRUE(chunks.empty());
}

TEST_F(AudioPlaybackTest, TrackSwitchMidPlayBringsTheOtherTrackWithoutGap)
{
    const std::string path = zqtest::mediaPath("two_audio_tracks.mkv");
    makeDecoder();
    setInt(zq::md::MDO_AUDIO_OUTPUT_SAMPLE_RATE, 48000);
    open(path);
    ASSERT_EQ(openResult(), 1);
    ASSERT_TRUE(recorder.waitFor(zq::md::MDT_AudioTracks));
    const auto lists = recorder.eventsOf(zq::md::MDT_AudioTracks);
    ASSERT_EQ(lists[0].size, 3096 + 2 * 2064);
    zq::md::AudioTrack tracks[2];
    std::memcpy(tracks, lists[0].data.data() + 1032, sizeof(tracks));
    EXPECT_EQ(std::wstring(tracks[0].language), L"eng");
    EXPECT_EQ(std::wstring(tracks[1].title), L"Japanese");
    EXPECT_EQ(tracks[1].sampleRate, 44100);
    bool switched = false;
    size_t switchChunk = 0;
    playToEnd([&] {
        if (!switched && !chunks.empty() && chunks.back().pts >= 1500) {
            int32_t index = tracks[1].index;
            ASSERT_TRUE(decoder->setOption(zq::md::MDO_SELECT_AUDIO_TRACK, &index, sizeof(index)));
            switched = true;
            switchChunk = chunks.size();
        }
    });
    ASSERT_TRUE(switched);
    // The first frame of the new decoder carries flag bit 0.
    size_t first = 0;
    for (size_t i = switchChunk; i < chunks.size(); ++i)
        if (chunks[i].flags & 1) {
            first = i;
            break;
        }
    ASSERT_GT(first, 0u);
    const double before = toneFrequency(pcm, 2, 48000, 0, chunks[first - 1].offset / 2);
    const double after = toneFrequency(pcm, 2, 48000, chunks[first].offset / 2 + 2048);
    EXPECT_NEAR(before, 440.0, 440.0 * 0.02);
    EXPECT_NEAR(after, 880.0, 880.0 * 0.02);
    const double frameMs = 2048 * 1000.0 / 48000;
    const AudioChunk& last = chunks[first - 1];
    const double oldEnd = last.pts + last.samples * 1000.0 / last.rate;
    EXPECT_LE(chunks[first].pts - oldEnd, frameMs) << "old end " << oldEnd << " new " << chunks[first].pts;
    EXPECT_GE(recorder.count(zq::md::MDT_AudioTrackInfo), 2u);
}

TEST_F(AudioPlaybackTest, ExternalTrackFileReplacesTheSound)
{
    const std::string external = zqtest::mediaPath("external_660.m4a");
    makeDecoder();
    open(zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    bool asked = false;
    size_t askedAt = 0;
    int64_t videoAtSwitch = INT64_MIN;
    playToEnd([&] {
        if (!asked && !chunks.empty() && chunks.back().pts >= 1000) {
            videoAtSwitch = lastVideoPts;
            std::vector<uint8_t> record(4 + external.size() + 1, 0);
            const int32_t switchTo = 1;
            std::memcpy(record.data(), &switchTo, 4);
            std::memcpy(record.data() + 4, external.c_str(), external.size());
            ASSERT_TRUE(decoder->setOption(zq::md::MDO_OPEN_AUDIO_TRACK_FILE, record.data(),
                                           static_cast<int>(record.size())));
            asked = true;
            askedAt = chunks.size();
        }
    });
    ASSERT_TRUE(asked);
    const auto lists = recorder.eventsOf(zq::md::MDT_AudioTracks);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lists[1].data.data())), external);
    int32_t count = 0;
    std::memcpy(&count, lists[1].data.data() + 1024, 4);
    EXPECT_EQ(count, 1);
    size_t first = 0;
    for (size_t i = askedAt; i < chunks.size(); ++i)
        if (chunks[i].flags & 1) {
            first = i;
            break;
        }
    ASSERT_GT(first, 0u);
    EXPECT_NEAR(toneFrequency(pcm, 2, 48000, 0, chunks[first - 1].offset / 2), 440.0, 440.0 * 0.02);
    EXPECT_NEAR(toneFrequency(pcm, 2, 48000, chunks[first].offset / 2 + 2048), 660.0, 660.0 * 0.02);
    // It goes on from where playing was, on the main timeline: the later of the sound and the pictures (the
    // host here takes pictures as fast as they come, so under load they can run well ahead of the sound).
    const int64_t playing = std::max(chunks[first - 1].pts, videoAtSwitch);
    EXPECT_LE(std::llabs(chunks[first].pts - playing), 300)
        << "sound " << chunks[first - 1].pts << " picture " << videoAtSwitch;
}

TEST_F(AudioPlaybackTest, TrackFileThatCannotOpenIsReportedAndNothingSwitches)
{
    makeDecoder();
    open(zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    ASSERT_TRUE(recorder.waitFor(zq::md::MDT_AudioTracks));
    const std::string missing = "/nonexistent/track.m4a";
    std::vector<uint8_t> record(4 + missing.size() + 1, 0);
    const int32_t switchTo = 1;
    std::memcpy(record.data(), &switchTo, 4);
    std::memcpy(record.data() + 4, missing.c_str(), missing.size());
    ASSERT_TRUE(decoder->setOption(zq::md::MDO_OPEN_AUDIO_TRACK_FILE, record.data(), static_cast<int>(record.size())));
    playToEnd();
    const auto lists = recorder.eventsOf(zq::md::MDT_AudioTracks);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[1].size, 3096);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lists[1].data.data())), missing);
    int32_t count = 0;
    std::memcpy(&count, lists[1].data.data() + 1024, 4);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(recorder.count(zq::md::MDT_AudioTrackInfo), 1u);
    EXPECT_NEAR(toneFrequency(pcm, 2, 48000), 440.0, 440.0 * 0.02);
}

}  // namespace
