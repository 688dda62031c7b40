// Sound through SDL2's disk driver, which writes the device's PCM to a file: the volume scales
// the samples, and speed 2.0 halves the PCM of a whole file.
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CorvexTestSupport.h"

using namespace corvextest;

namespace {

std::vector<int16_t> readPcm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double rms(const std::vector<int16_t>& s)
{
    double sum = 0;
    size_t n = 0;
    for (int16_t v : s)
        if (v != 0)
            sum += double(v) * v, ++n;
    return n ? std::sqrt(sum / n) : 0;
}

class DiskAudioTest : public EngineTest {
protected:
    // Plays the whole file at the given volume and speed; answers the PCM the device received.
    std::vector<int16_t> playWhole(const std::string& media, int volume, float speed)
    {
        std::string pcm = ::testing::TempDir() + "corvex_disk_" + std::to_string(volume) + "_" +
                          std::to_string(int(speed * 100)) + ".raw";
        std::remove(pcm.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", pcm.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        recorder = std::make_shared<Recorder>();
        engine->setEventHandler(recorder);
        engine->setVolume(volume);
        engine->setPlaySpeed(speed);
        engine->play(media, view);
        EXPECT_TRUE(runUntil([&] { return recorder->ended > 0 || recorder->failed > 0; }, 60000ms));
        EXPECT_TRUE(engine->playbackStats().audioClock || engine->playbackStats().pcmBytesPlayed > 0);
        // What the device got from decoded frames; the file also holds the silence of underruns,
        // which follows the wall clock rather than the media.
        lastFrameBytes = engine->playbackStats().pcmBytesPlayed;
        engine->stop();
        EXPECT_TRUE(Corvex::AppleCorvex::waitForReleases(20000));
        return readPcm(pcm);
    }
    int64_t lastFrameBytes = 0;
};

}  // namespace

TEST_F(DiskAudioTest, VolumeScalesTheSamples)
{
    std::string media = zqtest::mediaPath("audio_only.mp3");
    double full = rms(playWhole(media, 100, 1.0f));
    double half = rms(playWhole(media, 50, 1.0f));
    double loud = rms(playWhole(media, 150, 1.0f));
    ASSERT_GT(full, 100.0);
    EXPECT_NEAR(half / full, 0.5, 0.02);
    EXPECT_NEAR(loud / full, 1.5, 0.03);
}

TEST_F(DiskAudioTest, DoubleSpeedHalvesThePcm)
{
    std::string media = zqtest::mediaPath("audio_only.mp3");
    auto normal = playWhole(media, 100, 1.0f);
    const int64_t normalBytes = lastFrameBytes;
    auto fast = playWhole(media, 100, 2.0f);
    const int64_t fastBytes = lastFrameBytes;
    ASSERT_GT(normal.size(), 48000u);
    ASSERT_GT(normalBytes, 48000 * 2);
    EXPECT_NEAR(double(fastBytes) / double(normalBytes), 0.5, 0.01);
    EXPECT_GT(rms(fast), 100.0) << "the faster sound reached the device";
    EXPECT_EQ(engine->playSpeed(), 2.0f);
}
