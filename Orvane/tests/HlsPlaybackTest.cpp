// HLS streams from an HTTP server on 127.0.0.1, played through the exported decoder interface: every kind of
// segment and key, master and live playlists, seeking, and the servers and playlists that must not win.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlaybackHost.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Serves every file of a generated HLS folder under /<folder>/.
void serveFolder(zqtest::LoopbackHttpServer& server, const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(zqtest::mediaPath(folder))) {
        const std::string name = entry.path().filename().string();
        const bool playlist = entry.path().extension() == ".m3u8";
        server.serveFile("/" + folder + "/" + name, entry.path().string(),
                         playlist ? "application/vnd.apple.mpegurl" : "video/mp2t");
    }
}

zqtest::HttpResponse textResponse(const std::string& body)
{
    zqtest::HttpResponse res;
    res.contentType = "application/vnd.apple.mpegurl";
    res.body = body;
    return res;
}

size_t requestsFor(const zqtest::LoopbackHttpServer& server, const std::string& path)
{
    size_t n = 0;
    for (const auto& r : server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

std::string listText(const std::vector<int64_t>& values)
{
    std::string text;
    for (int64_t v : values)
        text += std::to_string(v) + " ";
    return text;
}

std::vector<int64_t> ptsOf(const std::vector<PulledFrame>& frames)
{
    std::vector<int64_t> out;
    for (const auto& f : frames)
        out.push_back(f.pts);
    return out;
}

// A listener that only counts the connections made to it, for URIs that must never be fetched.
class CountingListener {
public:
    CountingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~CountingListener() { ::close(m_fd); }
    int port() const { return m_port; }
    int accepted()
    {
        int n = 0;
        for (int fd; (fd = ::accept(m_fd, nullptr, nullptr)) >= 0; ++n)
            ::close(fd);
        return n;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace

class HlsPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        const char* old = std::getenv("XDG_CACHE_HOME");
        m_oldCache = old ? old : "";
        m_hadCache = old != nullptr;
        ::setenv("XDG_CACHE_HOME", m_cacheHome.str().c_str(), 1);
    }
    void TearDown() override
    {
        PlaybackTest::TearDown();
        // The decoder is gone: its cache folder must be gone with it.
        const fs::path root = m_cacheHome.path() / "orvane" / "hls";
        if (fs::exists(root)) {
            EXPECT_TRUE(fs::is_empty(root)) << "cache left behind in " << root;
        }
        if (m_hadCache)
            ::setenv("XDG_CACHE_HOME", m_oldCache.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    fs::path cacheRoot() const { return m_cacheHome.path() / "orvane" / "hls"; }

    std::vector<PulledFrame> playToEnd(const std::string& url)
    {
        makeDecoder();
        open(url);
        EXPECT_EQ(openResult(), 1);
        auto frames = pullToEnd();
        EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
        return frames;
    }

    zqtest::TempDir m_cacheHome;
    std::string m_oldCache;
    bool m_hadCache = false;
};

// Plain, encrypted (explicit IV and IV by sequence number), fMP4 and byte-range streams all play every
// frame in order, read from the cache, whose ranges end up as one.
struct VodCase {
    const char* folder;
    const char* reference;  // plain folder probed by ffprobe for the expected frame times
};
class HlsVodTest : public HlsPlaybackTest, public ::testing::WithParamInterface<VodCase> {};

TEST_P(HlsVodTest, PlaysEveryFrameInOrder)
{
    {
        const VodCase& c = GetParam();
        const std::vector<int64_t> expected = probeFrameTimes(zqtest::mediaPath(c.reference) + "/index.m3u8");
        ASSERT_EQ(expected.size(), 100u);
        zqtest::LoopbackHttpServer server;
        serveFolder(server, c.folder);
        const auto frames = playToEnd(server.url(std::string("/") + c.folder + "/index.m3u8"));
        EXPECT_EQ(listText(ptsOf(frames)), listText(expected));
        EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);

        // The cache reported its ranges, the last one spanning the whole stream.
        const auto ranges = recorder.eventsOf(MDT_DownloadedRanges);
        ASSERT_FALSE(ranges.empty());
        const PlaybackEvent& last = ranges.back();
        ASSERT_EQ(last.size, 44);
        int32_t n = 0;
        int64_t total = 0, first = -1, end = -1;
        std::memcpy(&n, last.data.data(), 4);
        std::memcpy(&total, last.data.data() + 4, 8);
        std::memcpy(&first, last.data.data() + 12, 8);
        std::memcpy(&end, last.data.data() + 20, 8);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(total, 4000);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, 4000);
        EXPECT_EQ(recorder.count(MDT_StreamFullyCached), 1u);
        if (std::string(c.folder).find("aes") != std::string::npos)
            EXPECT_EQ(requestsFor(server, std::string("/") + c.folder + "/key.bin"), 1u);
        // Playlist, key and segments share kept-alive connections.
        EXPECT_LE(server.connections(), 2);
        EXPECT_GE(server.requests().size(), 5u);
    }
}
INSTANTIATE_TEST_SUITE_P(Kinds, HlsVodTest,
                         ::testing::Values(VodCase{"hls_vod", "hls_vod"}, VodCase{"hls_aes", "hls_vod"},
                                           VodCase{"hls_aes_seq", "hls_vod"}, VodCase{"hls_fmp4", "hls_fmp4"},
                                           VodCase{"hls_range", "hls_range"}),
                         [](const auto& info) { return std::string(info.param.folder); });

// A master playlist plays its last variant; the other one is never asked for.
TEST_F(HlsPlaybackTest, MasterPlaylistPlaysItsVariant)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_vod");
    serveFolder(server, "hls_fmp4");
    server.route("/master.m3u8", [](const zqtest::HttpRequest&) {
        return textResponse("#EXTM3U\n"
                            "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=320x240\n"
                            "hls_vod/index.m3u8\n"
                            "#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x240\n"
                            "/hls_fmp4/index.m3u8\n");
    });
    const auto frames = playToEnd(server.url("/master.m3u8"));
    EXPECT_EQ(ptsOf(frames), probeFrameTimes(zqtest::mediaPath("hls_fmp4") + "/index.m3u8"));
    EXPECT_EQ(requestsFor(server, "/hls_vod/index.m3u8"), 0u);
    EXPECT_EQ(requestsFor(server, "/hls_fmp4/index.m3u8"), 1u);
}

// A live playlist whose window slides on at each reload keeps playing as segments appear, and ends when the
// playlist ends.
TEST_F(HlsPlaybackTest, LiveWindowKeepsPlayingAsSegmentsAppear)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_vod");
    auto served = std::make_shared<std::atomic<int>>(0);
    server.route("/live/index.m3u8", [served](const zqtest::HttpRequest&) {
        // Each request shows one segment more and drops the oldest of a two-segment window.
        const int n = served->fetch_add(1);
        const int last = std::min(1 + n, 3);
        const int first = std::max(0, last - 1);
        std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" +
                           std::to_string(first) + "\n";
        for (int i = first; i <= last; ++i)
            text += "#EXTINF:1.000000,\n/hls_vod/seg" + std::to_string(i) + ".ts\n";
        if (n >= 3)
            text += "#EXT-X-ENDLIST\n";
        return textResponse(text);
    });
    const auto frames = playToEnd(server.url("/live/index.m3u8"));
    EXPECT_EQ(listText(ptsOf(frames)), listText(probeFrameTimes(zqtest::mediaPath("hls_vod") + "/index.m3u8")));
    EXPECT_GE(served->load(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(requestsFor(server, "/hls_vod/seg" + std::to_string(i) + ".ts"), 1u) << i;
}

// A seek lands in the segment that holds the target, and play goes on from there to the end.
TEST_F(HlsPlaybackTest, SeekLandsInTheRightSegment)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_aes");
    const std::vector<int64_t> all = probeFrameTimes(zqtest::mediaPath("hls_vod") + "/index.m3u8");
    makeDecoder();
    setInt(MDO_ENABLE_ACCURATE_SEEK, 1);
    open(server.url("/hls_aes/index.m3u8"));
    ASSERT_EQ(openResult(), 1);
    const int64_t target = all.front() + 2500;
    decoder->seek(target);
    std::vector<int64_t> after;
    const auto frames = pullUntil([&] { return recorder.count(MDT_PlayEnded) > 0; });
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    ASSERT_GE(recorder.count(MDT_SeekCompleted), 1u);
    // The last frames are those from the target to the end, in order.
    const auto from = std::lower_bound(all.begin(), all.end(), target);
    const std::vector<int64_t> tail(from, all.end());
    const std::vector<int64_t> got = ptsOf(frames);
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(std::vector<int64_t>(got.end() - static_cast<long>(tail.size()), got.end()), tail);
}

// Segments that cannot be had (missing, cut short, announced far too large, or behind URIs that are not http)
// are given up after a bounded number of tries and skipped; the rest plays and play ends.
class HlsSkipTest : public HlsPlaybackTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HlsSkipTest, UnusableSegmentIsSkipped)
{
    const std::string dir = zqtest::mediaPath("hls_vod");
    const std::string seg1 = readText(dir + "/seg1.ts");
    zqtest::TempDir outside;
    const std::string localCopy = outside.write("seg1.ts", seg1);
    CountingListener ftp;
    struct Case {
        const char* name;
        std::function<void(zqtest::LoopbackHttpServer&)> serve;
        std::string uri;  // what the playlist names in place of seg1.ts
        size_t maxRequests;
        bool partial = false;  // the start of seg1 may play
    };
    const std::vector<Case> cases = {
        {"404", [](zqtest::LoopbackHttpServer&) {}, "seg1.ts", 4},
        {"truncated",
         [seg1](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/seg1.ts", [seg1](const zqtest::HttpRequest&) {
                 zqtest::HttpResponse res;
                 res.body = seg1;
                 res.closeAfterByte = static_cast<long long>(seg1.size() / 2);
                 return res;
             });
         },
         "seg1.ts", 4, true},
        {"200 MB announced",
         [seg1](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/seg1.ts", [seg1](const zqtest::HttpRequest&) {
                 zqtest::HttpResponse res;
                 res.body = seg1;
                 res.announcedLength = 200LL << 20;
                 return res;
             });
         },
         "seg1.ts", 4},
        {"file URI", [](zqtest::LoopbackHttpServer&) {}, "file://" + localCopy + "#http", 0},
        {"redirect to a file",
         [localCopy](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/seg1.ts", [localCopy](const zqtest::HttpRequest&) {
                 zqtest::HttpResponse res;
                 res.status = 302;
                 res.headers["Location"] = "file://" + localCopy;
                 return res;
             });
         },
         "seg1.ts", 4},
        {"ftp URI", [](zqtest::LoopbackHttpServer&) {}, "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/seg1.ts",
         0},
    };
    const std::vector<int64_t> all = probeFrameTimes(dir + "/index.m3u8");
    ASSERT_EQ(all.size(), 100u);
    // Without seg1 the frames of its second are missing and the others remain.
    std::vector<int64_t> expected;
    for (int64_t t : all)
        if (t < all.front() + 1000 || t >= all.front() + 2000)
            expected.push_back(t);
    for (const Case& c : cases) {
        if (std::string(c.name) != GetParam())
            continue;
        zqtest::LoopbackHttpServer server;
        for (const char* name : {"seg0.ts", "seg2.ts", "seg3.ts"})
            server.serveFile(std::string("/hls/") + name, dir + "/" + name, "video/mp2t");
        c.serve(server);
        std::string playlist = readText(dir + "/index.m3u8");
        playlist.replace(playlist.find("seg1.ts"), 7, c.uri);
        server.route("/hls/index.m3u8", [playlist](const zqtest::HttpRequest&) { return textResponse(playlist); });
        const auto frames = playToEnd(server.url("/hls/index.m3u8"));
        const std::vector<int64_t> got = ptsOf(frames);
        // Every other frame comes in order; of seg1 at most what arrived before its transfer broke, from its start.
        std::vector<int64_t> others, ofSeg1;
        for (int64_t t : got)
            (t >= all.front() + 1000 && t < all.front() + 2000 ? ofSeg1 : others).push_back(t);
        EXPECT_EQ(listText(others), listText(expected));
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        const auto seg1Start = std::lower_bound(all.begin(), all.end(), all.front() + 1000);
        EXPECT_TRUE(std::equal(ofSeg1.begin(), ofSeg1.end(), seg1Start)) << listText(ofSeg1);
        if (!c.partial)
            EXPECT_TRUE(ofSeg1.empty()) << listText(ofSeg1);
        EXPECT_LE(requestsFor(server, "/hls/seg1.ts"), c.maxRequests);
        EXPECT_EQ(requestsFor(server, "/hls/seg3.ts"), 1u);
    }
    EXPECT_EQ(ftp.accepted(), 0);
}
INSTANTIATE_TEST_SUITE_P(Faults, HlsSkipTest,
                         ::testing::Values("404", "truncated", "200 MB announced", "file URI", "redirect to a file",
                                           "ftp URI"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Playlists that cannot be played end in the open failure, without hanging on the server.
class HlsOpenFailureTest : public HlsPlaybackTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HlsOpenFailureTest, EndsInTheOpenFailure)
{
    const std::string dir = zqtest::mediaPath("hls_aes");
    struct Case {
        const char* name;
        std::function<void(zqtest::LoopbackHttpServer&)> serve;
    };
    const std::vector<Case> cases = {
        {"wrong key",
         [dir](zqtest::LoopbackHttpServer& s) {
             for (const char* name : {"index.m3u8", "seg0.ts", "seg1.ts", "seg2.ts", "seg3.ts"})
                 s.serveFile(std::string("/hls/") + name, dir + "/" + name, "video/mp2t");
             s.route("/hls/key.bin", [](const zqtest::HttpRequest&) {
                 zqtest::HttpResponse res;
                 res.body = std::string(16, '\x5a');
                 return res;
             });
         }},
        {"master that names itself",
         [](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/index.m3u8", [](const zqtest::HttpRequest&) {
                 return textResponse("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nindex.m3u8\n");
             });
         }},
        {"segments that are the playlist",
         [](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/index.m3u8", [](const zqtest::HttpRequest&) {
                 return textResponse("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nindex.m3u8\n#EXTINF:1,\n"
                                     "index.m3u8\n#EXT-X-ENDLIST\n");
             });
         }},
        {"playlist announced at 200 MB",
         [](zqtest::LoopbackHttpServer& s) {
             s.route("/hls/index.m3u8", [](const zqtest::HttpRequest&) {
                 zqtest::HttpResponse res = textResponse("#EXTM3U\n#EXT-X-TARGETDURATION:1\n");
                 res.announcedLength = 200LL << 20;
                 return res;
             });
         }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) != GetParam())
            continue;
        zqtest::LoopbackHttpServer server;
        c.serve(server);
        makeDecoder();
        setInt(MDO_STREAM_OPEN_TIMEOUT_TIME, 3000);
        open(server.url("/hls/index.m3u8"));
        EXPECT_LE(openResult(), 0);
        EXPECT_EQ(recorder.count(MDT_BeginPlay), 0u);
        decoder->release();
        decoder = nullptr;
    }
}
INSTANTIATE_TEST_SUITE_P(Playlists, HlsOpenFailureTest,
                         ::testing::Values("wrong key", "master that names itself", "segments that are the playlist",
                                           "playlist announced at 200 MB"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// After a discontinuity the times go on from where the playlist places the segment, so play stays in order.
TEST_F(HlsPlaybackTest, DiscontinuityKeepsTimesInOrder)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_vod");
    // The last two seconds first, then a break, then the first two: the stream's own times jump back.
    server.route("/cut/index.m3u8", [](const zqtest::HttpRequest&) {
        return textResponse("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                            "#EXTINF:1.000000,\n/hls_vod/seg2.ts\n#EXTINF:1.000000,\n/hls_vod/seg3.ts\n"
                            "#EXT-X-DISCONTINUITY\n"
                            "#EXTINF:1.000000,\n/hls_vod/seg0.ts\n#EXTINF:1.000000,\n/hls_vod/seg1.ts\n"
                            "#EXT-X-ENDLIST\n");
    });
    const auto frames = playToEnd(server.url("/cut/index.m3u8"));
    const std::vector<int64_t> got = ptsOf(frames);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end(), std::greater_equal<int64_t>()) == got.end())
        << listText(got);
    // The frames after the break follow on at the frame rate, give or take one frame.
    EXPECT_NEAR(static_cast<double>(got[50] - got[49]), 40.0, 40.0);
}

// A playlist behind a URL that does not end in ".m3u8" is recognised by ffmpeg's probe and then played
// through the cache all the same.
TEST_F(HlsPlaybackTest, PlaylistFoundByItsFormatPlaysThroughTheCache)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_vod");
    server.serveFile("/hls_vod/stream", zqtest::mediaPath("hls_vod") + "/index.m3u8", "application/vnd.apple.mpegurl");
    const auto frames = playToEnd(server.url("/hls_vod/stream"));
    EXPECT_EQ(listText(ptsOf(frames)), listText(probeFrameTimes(zqtest::mediaPath("hls_vod") + "/index.m3u8")));
    EXPECT_GE(recorder.count(MDT_DownloadedRanges), 1u);
    EXPECT_EQ(recorder.count(MDT_StreamFullyCached), 1u);
}

// A playlist that moved is read from where the redirect led, and its references resolve against that place.
TEST_F(HlsPlaybackTest, RedirectedPlaylistResolvesAgainstItsNewPlace)
{
    zqtest::LoopbackHttpServer server;
    serveFolder(server, "hls_vod");
    server.route("/moved/index.m3u8", [](const zqtest::HttpRequest&) {
        zqtest::HttpResponse res;
        res.status = 302;
        res.headers["Location"] = "/hls_vod/index.m3u8";
        return res;
    });
    const auto frames = playToEnd(server.url("/moved/index.m3u8"));
    EXPECT_EQ(listText(ptsOf(frames)), listText(probeFrameTimes(zqtest::mediaPath("hls_vod") + "/index.m3u8")));
    EXPECT_EQ(requestsFor(server, "/moved/seg0.ts"), 0u);
    EXPECT_EQ(requestsFor(server, "/hls_vod/seg0.ts"), 1u);
}

// A segment that stalls half-way is read as far as it has come; the decoder buffers until the rest arrives,
// and every frame still comes in order.
TEST_F(HlsPlaybackTest, StallingSegmentBuffersAndGoesOn)
{
    const std::string dir = zqtest::mediaPath("hls_vod");
    zqtest::LoopbackHttpServer server;
    for (const char* name : {"index.m3u8", "seg0.ts", "seg1.ts", "seg3.ts"})
        server.serveFile(std::string("/hls/") + name, dir + "/" + name, "video/mp2t");
    const long long size = static_cast<long long>(readText(dir + "/seg2.ts").size());
    server.serveFileWithStall("/hls/seg2.ts", dir + "/seg2.ts", "video/mp2t", size / 2, 2000);
    const auto frames = playToEnd(server.url("/hls/index.m3u8"));
    EXPECT_EQ(listText(ptsOf(frames)), listText(probeFrameTimes(dir + "/index.m3u8")));
    std::vector<int> order;
    for (const auto& e : recorder.events())
        if (e.event == MDT_BufferingStart || e.event == MDT_BufferingEnd || e.event == MDT_DemuxEof)
            order.push_back(e.event);
    // The first buffering ends, the stall starts another, which ends before the end of the source.
    auto firstEnd = std::find(order.begin(), order.end(), MDT_BufferingEnd);
    ASSERT_NE(firstEnd, order.end());
    auto stall = std::find(firstEnd, order.end(), MDT_BufferingStart);
    ASSERT_NE(stall, order.end());
    auto resumed = std::find(stall, order.end(), MDT_BufferingEnd);
    ASSERT_NE(resumed, order.end());
    EXPECT_NE(std::find(resumed, order.end(), MDT_DemuxEof), order.end());
    EXPECT_EQ(requestsFor(server, "/hls/seg2.ts"), 1u);
}
