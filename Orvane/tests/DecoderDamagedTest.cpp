// Damaged sources at the decoder's interface: the events a host waits for come, in their order, even when no
// packet of the source could be read.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "PlaybackHost.h"
#include "zqtest/DamagedMedia.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;
using zqtest::Damage;

namespace {

struct CutCase {
    const char* source;
    Damage damage;
    bool framesSurvive;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c)
{
    return os << zqtest::damageName(c.damage) << " " << c.source;
}

class CutShortTest : public PlaybackTest, public ::testing::WithParamInterface<CutCase> {};

int indexOf(const std::vector<PlaybackEvent>& events, int event)
{
    auto it = std::find_if(events.begin(), events.end(), [&](const PlaybackEvent& e) { return e.event == event; });
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

}  // namespace

// A file cut short opens, says it failed, then plays what it holds to the end of play; with nothing readable
// at all (no packet before the cut, so no decoding thread starts) the end of play still comes, once.
TEST_P(CutShortTest, FailsThenEndsOnce)
{
    const CutCase& c = GetParam();
    zqtest::TempDir dir;
    const std::string cut = (dir / "cut_").string() + c.source;
    ASSERT_TRUE(zqtest::writeDamagedCopy(zqtest::mediaPath(c.source), cut, c.damage));
    makeDecoder();
    open(cut);
    ASSERT_EQ(openResult(), 1);
    const auto frames = pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(!frames.empty(), c.framesSurvive);
    // Nothing more after the end: the decoder is idle, not retrying.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto events = recorder.events();
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(recorder.count(MDT_PlayFailed), 1u);
    EXPECT_EQ(recorder.count(MDT_DemuxEof), 1u);
    EXPECT_LT(indexOf(events, MDT_PlayFailed), indexOf(events, MDT_PlayEnded));
    EXPECT_LT(indexOf(events, MDT_DemuxEof), indexOf(events, MDT_PlayEnded));
}

INSTANTIATE_TEST_SUITE_P(Sources, CutShortTest,
                         ::testing::Values(CutCase{"hevc_10bit.mkv", Damage::Head5K, false},
                                           CutCase{"with_subtitle.mkv", Damage::Head5K, false},
                                           CutCase{"h264_aac.mp4", Damage::FirstHalf, true},
                                           CutCase{"hevc_10bit.mkv", Damage::FirstHalf, true}),
                         [](const auto& info) {
                             std::string name =
                                 std::string(zqtest::damageName(info.param.damage)) + "_" + info.param.source;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A network source whose connection is lost for good half-way: the reads that fail are retried after growing
// pauses, a bounded number of times; then the decoder says it failed and plays out what it has to the end.
TEST_F(PlaybackTest, ALostConnectionIsRetriedAFewTimesThenFailsAndEnds)
{
    std::ifstream in(zqtest::mediaPath("h264_aac_gop12.mp4"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    const long long cut = static_cast<long long>(file.size() / 2);
    zqtest::LoopbackHttpServer server;
    server.route("/lost.mp4", [&](const zqtest::HttpRequest& req) {
        zqtest::HttpResponse res;
        res.contentType = "video/mp4";
        long long first = 0;
        if (auto it = req.headers.find("range"); it != req.headers.end())
            first = std::atoll(it->second.c_str() + it->second.find('=') + 1);
        first = std::min<long long>(first, static_cast<long long>(file.size()));
        res.status = first > 0 ? 206 : 200;
        res.headers["Accept-Ranges"] = "bytes";
        if (first > 0)
            res.headers["Content-Range"] = "bytes " + std::to_string(first) + "-" + std::to_string(file.size() - 1) +
                                           "/" + std::to_string(file.size());
        res.body = file.substr(static_cast<size_t>(first));
        // Every connection breaks at the same place of the file.
        res.dropAtByte = std::max<long long>(0, cut - first);
        return res;
    });
    makeDecoder();
    open(server.url("/lost.mp4"));
    ASSERT_EQ(openResult(), 1);
    const auto frames = pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(recorder.count(MDT_PlayFailed), 1u);
    EXPECT_FALSE(frames.empty());
    // Each failed read may reconnect once; a retry without pauses would have made thousands.
    const size_t requests = server.requests().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(requests, 60u);
    EXPECT_EQ(server.requests().size(), requests) << "still reading after the end";
}
