// Late video against a host that shows pictures more slowly than they come while it plays the sound at its own
// pace: the decoder sheds video before decoding by two rules, the late non-reference packets (which the option
// governs) and whole GOPs far behind the sound (which it does not). The pictures shown stay in order, the ones
// missing are those the rule in force may drop, and every sound frame comes, none missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlaybackHost.h"
#include "zqtest/DamagedMedia.h"
#include "zqtest/TempDir.h"

using namespace zq::md;

namespace {

// One packet of the clip's video in decode order, as the ffmpeg command line reads it.
struct ProbedPacket {
    int64_t pts = 0;  // ms
    bool key = false;
    char type = '?';  // picture type of its frame: I, P or B
};

std::vector<std::string> outputLines(const std::vector<std::string>& argv)
{
    const auto run = zqtest::runChild(argv);
    std::vector<std::string> lines;
    if (!run.exited || run.exitCode != 0)
        return lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::vector<ProbedPacket> probePackets(const std::string& path)
{
    std::map<int64_t, char> types;
    for (const std::string& l : outputLines({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "frame=pts_time,pict_type", "-of", "csv=p=0", path})) {
        const size_t comma = l.find(',');
        if (comma != std::string::npos && l[0] != 'N')
            types[std::llround(std::atof(l.c_str()) * 1000.0)] = l[comma + 1];
    }
    std::vector<ProbedPacket> packets;
    for (const std::string& l : outputLines({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "packet=pts_time,flags", "-of", "csv=p=0", path})) {
        const size_t comma = l.find(',');
        if (comma == std::string::npos || l[0] == 'N')
            continue;
        ProbedPacket p;
        p.pts = std::llround(std::atof(l.c_str()) * 1000.0);
        p.key = l.find('K', comma) != std::string::npos;
        p.type = types.count(p.pts) ? types[p.pts] : '?';
        packets.push_back(p);
    }
    return packets;
}

struct SoundFrame {
    int64_t pts;
    int samples;
    int rate;
};

struct LateCase {
    const char* name;
    int32_t dropNonReference;  // MDO_ENABLE_DROP_VIDEO_PACKETS
    int pictureEveryMs;        // the host shows one picture this often (the clip has one every 40 ms)
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateVideoTest : public PlaybackTest, public ::testing::WithParamInterface<LateCase> {
protected:
    // Ten seconds at 25 pictures a second, a keyframe each second, two B-frames between references; without a
    // B-pyramid no B-frame is a reference. Matroska keeps each packet's time as it is.
    static std::string makeClip(const zqtest::TempDir& dir)
    {
        const std::string path = (dir / "late.mkv").string();
        const auto made = zqtest::runChild(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=320x240:rate=25:duration=10", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
             "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "25", "-x264-params",
             "b-pyramid=none:b-adapt=0:keyint=25:min-keyint=25:scenecut=0", "-c:a", "aac", "-ar", "48000", "-shortest",
             path});
        return made.exited && made.exitCode == 0 ? path : std::string();
    }

    // Plays the clip as a host whose pictures are slow: the sound is taken at the pace of play from its first
    // frame on, one picture is taken every pictureEveryMs.
    void play(const std::string& path, const LateCase& c)
    {
        decoder = create();
        ASSERT_NE(decoder, nullptr);
        decoder->setHardwareDecode(false);
        setInt(MDO_ENABLE_DROP_VIDEO_PACKETS, c.dropNonReference);
        open(path);
        ASSERT_EQ(openResult(), 1);
        using clock = std::chrono::steady_clock;
        const auto guard = clock::now() + std::chrono::seconds(180);
        clock::time_point soundStart{};
        int64_t firstSound = INT64_MIN;
        auto nextPicture = clock::now();
        while (recorder.count(MDT_PlayEnded) == 0 && clock::now() < guard) {
            const auto now = clock::now();
            while (IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
                auto* audio = static_cast<IAudioFrameBuffer*>(frame);
                if (firstSound == INT64_MIN) {
                    firstSound = audio->pts();
                    soundStart = now;
                }
                const int64_t played =
                    firstSound + std::chrono::duration_cast<std::chrono::milliseconds>(now - soundStart).count();
                const bool due = audio->pts() <= played;
                if (due) {
                    sound.push_back({audio->pts(), audio->frameSize(), audio->sampleRate()});
                    decoder->popFrameBuffer(false);
                }
                frame->release();
                if (!due)
                    break;
            }
            PulledFrame picture{};
            if (now >= nextPicture && pullOne(picture)) {
                pictures.push_back(picture.pts);
                nextPicture = now + std::chrono::milliseconds(c.pictureEveryMs);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u) << "the play did not end";
    }

    std::vector<int64_t> pictures;
    std::vector<SoundFrame> sound;
};

// Runs of packets (in decode order) whose pictures were never shown.
struct MissingRun {
    size_t first, last;  // indexes into the packets
};

TEST_P(LateVideoTest, ShedsLateVideoByItsRulesAndLeavesTheSound)
{
    const LateCase& c = GetParam();
    zqtest::TempDir dir;
    const std::string path = makeClip(dir);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    const std::vector<ProbedPacket> packets = probePackets(path);
    ASSERT_EQ(packets.size(), 250u);
    size_t bFrames = 0;
    for (const ProbedPacket& p : packets)
        bFrames += p.type == 'B';
    ASSERT_GT(bFrames, 100u) << "the clip has its B-frames";

    play(path, c);

    // The pictures shown are pictures of the clip, in order, none twice.
    ASSERT_FALSE(pictures.empty());
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_LT(pictures[i - 1], pictures[i]) << "picture " << i;
    std::map<int64_t, size_t> index;
    for (size_t i = 0; i < packets.size(); ++i)
        index[packets[i].pts] = i;
    std::vector<bool> shown(packets.size(), false);
    for (int64_t pts : pictures) {
        auto at = index.lower_bound(pts - 1);
        ASSERT_TRUE(at != index.end() && std::llabs(at->first - pts) <= 1) << "no picture of the clip at " << pts;
        shown[at->second] = true;
    }

    std::vector<MissingRun> runs;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (shown[i])
            continue;
        if (!runs.empty() && runs.back().last + 1 == i)
            runs.back().last = i;
        else
            runs.push_back({i, i});
    }
    ASSERT_FALSE(runs.empty()) << "a host this slow sees pictures dropped";

    // A GOP drop takes every packet from the front of the queue up to a keyframe, which stays: its run ends
    // right before a keyframe. A non-reference drop takes B-frames only.
    int gopRuns = 0, nonReferenceRuns = 0;
    for (const MissingRun& r : runs) {
        const bool beforeKeyframe = r.last + 1 < packets.size() && packets[r.last + 1].key;
        bool onlyB = true;
        for (size_t i = r.first; i <= r.last; ++i)
            onlyB = onlyB && packets[i].type == 'B';
        std::ostringstream what;
        what << "pictures " << packets[r.first].pts << " to " << packets[r.last].pts << " ms missing";
        if (c.dropNonReference) {
            EXPECT_TRUE(onlyB || beforeKeyframe) << what.str() << ": neither non-reference packets nor a GOP's";
        } else {
            EXPECT_TRUE(beforeKeyframe) << what.str() << ": the non-reference drop is off, only GOPs go";
        }
        if (beforeKeyframe && !onlyB)
            ++gopRuns;
        if (onlyB && !beforeKeyframe)
            ++nonReferenceRuns;
    }
    std::printf("%zu of %zu pictures shown; missing runs: %d of B-frames alone, %d ending before a keyframe\n",
                pictures.size(), packets.size(), nonReferenceRuns, gopRuns);
    if (c.dropNonReference)
        EXPECT_GT(nonReferenceRuns, 0) << "late B-frames were dropped before decoding";
    else
        EXPECT_GT(gopRuns, 0) << "whole GOPs far behind the sound were dropped";

    // The sound: every frame, one after another, to the end of the clip.
    ASSERT_FALSE(sound.empty());
    int64_t samples = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
        samples += sound[i].samples;
        if (i == 0)
            continue;
        const double expected = sound[i - 1].pts + sound[i - 1].samples * 1000.0 / sound[i - 1].rate;
        EXPECT_LE(std::abs(sound[i].pts - expected), 2.0) << "sound frame " << i << " at " << sound[i].pts;
    }
    EXPECT_NEAR(samples * 1000.0 / sound.front().rate, 10000.0, 50.0) << "ten seconds of sound";
}

INSTANTIATE_TEST_SUITE_P(Rules, LateVideoTest,
                         ::testing::Values(LateCase{"NonReferenceAndGop", 1, 70}, LateCase{"GopOnly", 0, 110}),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

}  // namespace
