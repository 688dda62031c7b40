// A seek while playing: the new place's first picture is shown as soon as it is decoded and its sound
// joins it. The picture is on screen before that sound is heard, the position holds at the picture
// until then and moves on with the sound, and the sound starts at the picture's time. Sound at 4 kHz
// makes one device buffer (1024 samples) last 256 ms, so the sound's way to the ear is long.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "Corvex/CXSoundTap.h"
#include "CorvexTestSupport.h"
#include "zqtest/TempDir.h"

using namespace corvextest;

namespace {

// The sound's timestamps and the ear's moment agree to about one packet of the clip's sound (10 ms).
constexpr int64_t kSampleGrainMs = 15;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool audible(const Corvex::CXSoundBuffer& b)
{
    if (!b.pcm)
        return false;
    if (b.sampleFormat == 1) {
        const auto* s = reinterpret_cast<const int16_t*>(b.pcm);
        for (int i = 0; i < b.bytes / 2; ++i)
            if (std::abs(s[i]) > 1000)
                return true;
        return false;
    }
    const auto* f = reinterpret_cast<const float*>(b.pcm);
    for (int i = 0; i < b.bytes / 4; ++i)
        if (std::fabs(f[i]) > 0.03f)
            return true;
    return false;
}

// When the first audible sample since the last reset reaches the ear, as the device was handed it.
struct HeardTone {
    std::mutex mutex;
    int64_t heardAtNs = 0;
    int64_t first()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return heardAtNs;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        heardAtNs = 0;
    }
};

class SeekSoundTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        clip = (dir / "tone_windows.mkv").string();
        // Pictures throughout; a tone for 0.3 s from 3, 6 and 9 s, silence elsewhere.
        const std::string make =
            "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=11 "
            "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*300*t)*lt(mod(t\\,3)\\,0.3)*gte(t\\,3)':s=4000:n=40:d=11\" "
            "-c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a pcm_s16le \"" + clip + "\"";
        ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the clip";
        auto tone = this->tone;
        Corvex::setSoundTap([tone](const Corvex::CXSoundBuffer& b) {
            if (!audible(b))
                return;
            std::lock_guard<std::mutex> lock(tone->mutex);
            if (!tone->heardAtNs)
                tone->heardAtNs = b.heardAtNs;
        });
    }
    void TearDown() override
    {
        Corvex::setSoundTap({});
        EngineTest::TearDown();
    }

    zqtest::TempDir dir;
    std::string clip;
    std::shared_ptr<HeardTone> tone = std::make_shared<HeardTone>();
};

}  // namespace

TEST_F(SeekSoundTest, TheFirstPictureComesBeforeItsSoundAndThePositionWaitsForTheSound)
{
    engine->play(clip, view);
    ASSERT_TRUE(waitFirstFrame());
    ASSERT_TRUE(runUntil([&] { return engine->playbackStats().pcmBytesPlayed > 0 && engine->currentPosition() > 300; }));
    // Each seek leaves a silent place for one whose sound begins with a tone at its first picture.
    for (const int64_t target : {3000, 6000, 9000}) {
        SCOPED_TRACE(target);
        tone->reset();
        std::vector<std::pair<int64_t, int64_t>> positions;  // (steady ns after the read, position)
        engine->seek(target, true);
        ASSERT_TRUE(runUntil([&] {
            const int64_t position = engine->currentPosition();
            positions.emplace_back(steadyNs(), position);
            const int64_t heard = tone->first();
            return heard != 0 && steadyNs() > heard + 50'000'000;
        })) << "the new place's sound was never heard";
        const int64_t heard = tone->first();
        const auto stats = engine->playbackStats();
        EXPECT_EQ(stats.landedPts, target);
        ASSERT_NE(stats.seekFrameShownAt, 0);
        EXPECT_LT(stats.seekFrameShownAt, heard) << "the picture waited for its sound";
        EXPECT_NEAR(double(stats.soundStartPts), double(target), 2.0);
        int moved = 0;
        for (const auto& [ns, position] : positions)
            if (ns < heard && (position < target || position > target + kSampleGrainMs))
                ++moved;
        EXPECT_EQ(moved, 0) << "the position left the target before its sound was heard";
        ASSERT_TRUE(runUntil([&] { return engine->currentPosition() > target + 500; }));
        EXPECT_LT(engine->currentPosition(), target + 2000);
    }
}
