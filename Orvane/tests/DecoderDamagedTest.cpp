// Damaged sources at the decoder's interface: the events a host waits for come, in their order, even when no
// packet of the source could be read.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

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

namespace {

struct LocalListCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, text; the first is opened
    bool opens;
};

std::string masterOf(const std::string& variant)
{
    return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + variant + "\n";
}

}  // namespace

// Local playlists that name themselves, form a ring or nest without end are refused at once with bounded
// memory (the playlist reader would follow them for ever); a master leading to real segments still plays.
TEST_F(PlaybackTest, LocalPlaylistsThatLeadBackOrNestEndlesslyAreRefused)
{
    const std::string segments = zqtest::mediaPath("hls_vod/index.m3u8");
    std::vector<std::pair<std::string, std::string>> deep;
    for (int i = 0; i < 12; ++i)
        deep.emplace_back("deep" + std::to_string(i) + ".m3u8", masterOf("deep" + std::to_string(i + 1) + ".m3u8"));
    deep.emplace_back("deep12.m3u8", masterOf(segments));
    const LocalListCase cases[] = {
        {"names itself", {{"self.m3u8", masterOf("self.m3u8")}}, false},
        {"names itself by absolute path", {{"abs.m3u8", masterOf("@/abs.m3u8")}}, false},
        {"a ring of two", {{"a.m3u8", masterOf("b.m3u8")}, {"b.m3u8", masterOf("./a.m3u8")}}, false},
        {"a rendition names the master",
         {{"r.m3u8", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"x\",URI=\"r.m3u8\"\n" +
                         std::string("#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\n") + segments + "\n"}},
         false},
        {"nests twelve deep", deep, false},
        {"a master leading to segments", {{"good.m3u8", masterOf(segments)}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zqtest::TempDir dir;
        for (auto [name, text] : c.files) {
            for (size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, dir.str());
            std::ofstream((dir / name).string()) << text;
        }
        const size_t before = recorder.count(MDT_OpenResult);
        makeDecoder();
        open((dir / c.files.front().first).string());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (recorder.count(MDT_OpenResult) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto results = recorder.eventsOf(MDT_OpenResult);
        ASSERT_GT(results.size(), before) << "the open ends";
        EXPECT_EQ(results.back().intValue() == 1, c.opens);
        decoder->release();
        decoder = nullptr;
    }
}

