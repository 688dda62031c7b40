// The decoder reading from an HTTP server on 127.0.0.1: buffering around a stall, open time-out, log texts.
#include <algorithm>

#include "PlaybackHost.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;

namespace {

long long fileSize(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

}  // namespace

// A source that stalls mid-way starts buffering once the queues run dry, ends it when data flows again,
// and still delivers every frame before the end of play.
TEST_F(PlaybackTest, BufferingAroundAStallingHttpSource)
{
    const std::string path = zqtest::mediaPath("h264_aac_gop12.mp4");
    zqtest::LoopbackHttpServer server;
    server.serveFileWithStall("/stall.mp4", path, "video/mp4", fileSize(path) * 6 / 10, 3000);
    makeDecoder();
    open(server.url("/stall.mp4"));
    ASSERT_EQ(openResult(), 1);
    const auto frames = pullToEnd();
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(frames.size(), probeFrameTimes(path).size());

    std::vector<int> order;
    for (const auto& e : recorder.events())
        if (e.event == MDT_BufferingStart || e.event == MDT_BufferingEnd || e.event == MDT_DemuxEof ||
            e.event == MDT_PlayEnded)
            order.push_back(e.event);
    // First buffering ends, the stall starts a second one, which ends before the end of the source.
    auto firstEnd = std::find(order.begin(), order.end(), MDT_BufferingEnd);
    ASSERT_NE(firstEnd, order.end());
    auto stall = std::find(firstEnd, order.end(), MDT_BufferingStart);
    ASSERT_NE(stall, order.end());
    auto resumed = std::find(stall, order.end(), MDT_BufferingEnd);
    ASSERT_NE(resumed, order.end());
    auto eof = std::find(resumed, order.end(), MDT_DemuxEof);
    ASSERT_NE(eof, order.end());
    EXPECT_EQ(order.back(), MDT_PlayEnded);
    EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);
}

// A server that never answers: the open deadline ends the attempt with -1.
TEST_F(PlaybackTest, OpenTimesOut)
{
    zqtest::LoopbackHttpServer server;
    server.route("/silent.mp4", [](const zqtest::HttpRequest&) {
        zqtest::HttpResponse res;
        res.stallBeforeHeadersMs = -1;
        return res;
    });
    makeDecoder();
    setInt(MDO_STREAM_OPEN_TIMEOUT_TIME, 1000);
    open(server.url("/silent.mp4"));
    EXPECT_EQ(openResult(), OPEN_TIMEOUT);
    decoder->release();
    decoder = nullptr;
}

// Releasing the decoder while it waits on a silent server aborts the open (-2) instead of hanging.
TEST_F(PlaybackTest, ReleaseAbortsAnOpenInProgress)
{
    zqtest::LoopbackHttpServer server;
    server.route("/silent.mp4", [](const zqtest::HttpRequest&) {
        zqtest::HttpResponse res;
        res.stallBeforeHeadersMs = -1;
        return res;
    });
    makeDecoder();
    open(server.url("/silent.mp4"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(server.requests().empty());
    decoder->release();
    decoder = nullptr;
    const auto opened = recorder.eventsOf(MDT_OpenResult);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].intValue(), OPEN_ABORTED);
}

// A URL's user information and query never reach the log.
TEST_F(PlaybackTest, LogLinesHideCredentialsAndQuery)
{
    zqtest::LoopbackHttpServer server;
    makeDecoder();
    const std::string url = server.url("/missing.mp4");
    const std::string withSecrets =
        "http://viewer:s3cr3t@" + url.substr(std::string("http://").size()) + "?token=abc123";
    open(withSecrets);
    EXPECT_EQ(openResult(), OPEN_FAILED);
    bool sawUrl = false;
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
        if (line.find("/missing.mp4") != std::string::npos)
            sawUrl = true;
    }
    EXPECT_TRUE(sawUrl);
}
