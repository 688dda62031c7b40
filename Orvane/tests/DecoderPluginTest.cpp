// Plug-ins of the decoder through its exported interface: a demuxer plug-in of our own serving
// "testplug://" sources and a media plug-in that watches playback, loaded from a private folder.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "PlaybackHost.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace fs = std::filesystem;
using namespace zq::md;

namespace {

const std::string kDemuxPlugin = std::string(ZQ_TEST_PLUGIN_DIR) + "/libTestDemuxPlugin.so";
const std::string kMediaPlugin = std::string(ZQ_TEST_PLUGIN_DIR) + "/libTestMediaPlugin.so";

template <typename F>
F symbolOf(const std::string& library, const char* name)
{
    // The decoder loaded it: RTLD_NOLOAD finds that copy (and keeps it mapped for the test).
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

struct DemuxCounts {
    int opens = 0, reads = 0, seeks = 0, seekResults = 0, events = 0;
};
struct MediaCounts {
    int loads = 0, unloads = 0, packets = 0, seeks = 0, frames = 0;
};

class PluginTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        demux = folder.str() + "/libTestDemuxPlugin.so";
        media = folder.str() + "/libTestMediaPlugin.so";
        fs::copy_file(kDemuxPlugin, demux);
        fs::copy_file(kMediaPlugin, media);
        // What else lies in a plug-in folder is passed over.
        folder.write("readme.txt", "not a library");
        fs::create_directories(folder / "sub");
    }
    void makeDecoderWithPlugins()
    {
        makeDecoder();
        const std::string path = folder.str();
        std::wstring dir(path.begin(), path.end());
        ASSERT_TRUE(decoder->setOption(MDO_PLUGIN_LOADING_DIRECTORY, const_cast<wchar_t*>(dir.c_str()),
                                       int((dir.size() + 1) * sizeof(wchar_t))));
    }
    DemuxCounts demuxCounts()
    {
        DemuxCounts c;
        if (auto f = symbolOf<void (*)(int*, int*, int*, int*, int*)>(demux, "TestDemuxPluginCounts"))
            f(&c.opens, &c.reads, &c.seeks, &c.seekResults, &c.events);
        return c;
    }
    MediaCounts mediaCounts()
    {
        MediaCounts c;
        if (auto f = symbolOf<void (*)(int*, int*, int*, int*, int*)>(media, "TestMediaPluginCounts"))
            f(&c.loads, &c.unloads, &c.packets, &c.seeks, &c.frames);
        return c;
    }
    std::vector<int> mediaEvents()
    {
        std::vector<int> out(4096);
        auto f = symbolOf<int (*)(int*, int)>(media, "TestMediaPluginEvents");
        if (!f)
            return {};
        out.resize(size_t(std::min(4096, f(out.data(), 4096))));
        return out;
    }

    zqtest::TempDir folder;
    std::string demux, media;
};

}  // namespace

TEST_F(PluginTest, APlugInSourcePlaysEveryFrameAndReportsItsChapters)
{
    const std::string file = zqtest::mediaPath("h264_aac.mp4");
    makeDecoderWithPlugins();
    open("testplug://" + file);
    ASSERT_EQ(openResult(), 1);
    const std::vector<PulledFrame> frames = pullToEnd();
    std::vector<int64_t> times;
    for (const PulledFrame& f : frames)
        times.push_back(f.pts);
    EXPECT_EQ(times, probeFrameTimes(file));

    // Three chapters, the plug-in's preferred one current.
    const auto chapters = recorder.eventsOf(MDT_Chapters);
    ASSERT_EQ(chapters.size(), 1u);
    ASSERT_EQ(chapters[0].size, 16 + 8 * 3);
    int32_t count = 0, current = 0;
    std::memcpy(&count, chapters[0].data.data(), 4);
    std::memcpy(&current, chapters[0].data.data() + 4, 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 1);
    for (int i = 0; i < 3; ++i) {
        int64_t v = 0;
        std::memcpy(&v, chapters[0].data.data() + 8 + 8 * i, 8);
        EXPECT_EQ(v, 10 * (i + 1));
    }

    const DemuxCounts d = demuxCounts();
    EXPECT_EQ(d.opens, 1);
    EXPECT_GT(d.reads, 100);  // the plug-in read the packets, not ffmpeg
    EXPECT_GT(d.events, 0);
    EXPECT_EQ(symbolOf<int (*)()>(demux, "TestDemuxPluginEnvIsPlayback")(), 1);

    // The media plug-in saw the packets and the decoded sound, and its own message reached the host.
    const MediaCounts m = mediaCounts();
    EXPECT_EQ(m.loads, 1);
    EXPECT_EQ(m.packets, d.reads);
    EXPECT_GT(m.frames, 0);
    const auto messages = recorder.eventsOf(MDT_PluginMessage);
    ASSERT_FALSE(messages.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(messages[0].data.data()), "testplug.begin");
    // It hears the host's events from its loading on: each as often as the host, the start before the end.
    std::map<int, int> host, plugin;
    for (const PlaybackEvent& e : recorder.events())
        ++host[e.event];
    const std::vector<int> seen = mediaEvents();
    for (int e : seen)
        ++plugin[e];
    for (const auto& [event, n] : plugin)
        EXPECT_LE(n, host[event]) << "event " << event;
    auto begin = std::find(seen.begin(), seen.end(), int(MDT_BeginPlay));
    auto end = std::find(seen.begin(), seen.end(), int(MDT_PlayEnded));
    ASSERT_NE(begin, seen.end());
    ASSERT_NE(end, seen.end());
    EXPECT_LT(begin, end);

    decoder->release();
    decoder = nullptr;
    EXPECT_EQ(mediaCounts().unloads, 1);
}

TEST_F(PluginTest, APlugInSeeksItsOwnSourceAndEveryMediaPlugInHearsIt)
{
    makeDecoderWithPlugins();
    open("testplug://" + zqtest::mediaPath("h264_aac_gop50.mp4"));
    ASSERT_EQ(openResult(), 1);
    PulledFrame first{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pullOne(first) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder->seek(3000);
    pullUntil([&] { return demuxCounts().seekResults > 0 && mediaCounts().seeks > 0; }, std::chrono::seconds(60));
    EXPECT_EQ(demuxCounts().seeks, 1);
    EXPECT_EQ(demuxCounts().seekResults, 1);
    EXPECT_EQ(mediaCounts().seeks, 1);
    // Pictures go on from the keyframe before the target.
    const auto after = pullToEnd();
    ASSERT_FALSE(after.empty());
    EXPECT_GE(after.back().pts, 3000);
}

TEST_F(PluginTest, TheEndWaitsUntilThePlugInsDataIsExhausted)
{
    makeDecoderWithPlugins();
    open("testplug-held://" + zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    // Everything it has is read and played; the plug-in still says more may come.
    auto exhausted = symbolOf<int (*)()>(demux, "TestDemuxPluginExhausted");
    ASSERT_NE(exhausted, nullptr);
    pullUntil([&] { return exhausted() == 1; });
    // The decoder keeps asking; give it a few more rounds of reads that find nothing.
    pullUntil([&] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(recorder.count(MDT_DemuxEof), 0u);
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 0u);
    symbolOf<void (*)()>(demux, "TestDemuxPluginRelease")();
    pullToEnd();
    EXPECT_EQ(recorder.count(MDT_DemuxEof), 1u);
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
}

TEST_F(PluginTest, AbsurdChapterCountsAreNotBelieved)
{
    makeDecoderWithPlugins();
    open("testplug-wild://" + zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    pullToEnd();
    EXPECT_EQ(recorder.count(MDT_Chapters), 0u);
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
}

TEST_F(PluginTest, OnlySafeLibrariesLoadAndAnUnloadWhilePlayingTakesEffect)
{
    makeDecoderWithPlugins();
    IMediaPluginManager* plugins = decoder->getPluginManager();
    ASSERT_NE(plugins, nullptr);
    const std::string writable = folder.str() + "/open/libWritable.so";
    fs::create_directories(folder / "open");
    fs::copy_file(kMediaPlugin, writable);
    chmod(writable.c_str(), 0777);
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {
        {folder.str() + "/missing.so", false},
        {folder.str() + "/readme.txt", false},  // not a library
        {writable, false},                      // other users could change it
        {folder.str() + "/sub", false},
    };
    for (const Case& c : cases) {
        std::wstring wide(c.path.begin(), c.path.end());
        EXPECT_EQ(plugins->loadPlugin(wide.c_str()), c.loads) << c.path;
    }
    open("testplug://" + zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    ASSERT_TRUE(recorder.waitFor(MDT_BeginPlay));
    EXPECT_EQ(mediaCounts().loads, 1);  // the folder's own media plug-in, once
    std::wstring wide(media.begin(), media.end());
    // Unloading waits for the demux thread and reports what happened; twice is nothing more to do.
    EXPECT_TRUE(plugins->unLoadPlugin(wide.c_str()));
    EXPECT_EQ(mediaCounts().unloads, 1);
    EXPECT_FALSE(plugins->unLoadPlugin(wide.c_str()));
    const int packets = mediaCounts().packets;
    pullToEnd();
    EXPECT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(mediaCounts().packets, packets);
}

TEST_F(PluginTest, WithFfmpegFirstAPlugInStillOpensWhatFfmpegCannot)
{
    makeDecoderWithPlugins();
    setInt(MDO_DEMUX_PLUGIN_FIRST, 0);
    open("testplug://" + zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    EXPECT_EQ(demuxCounts().opens, 1);
    // A plain file is ffmpeg's: with ffmpeg first, the decoder never offers it to the plug-in.
    PlaybackRecorder other;
    IOrvaneEx* second = create();
    const std::string path = folder.str();
    std::wstring dir(path.begin(), path.end());
    second->setOption(MDO_PLUGIN_LOADING_DIRECTORY, const_cast<wchar_t*>(dir.c_str()), int((dir.size() + 1) * sizeof(wchar_t)));
    int32_t ffmpegFirst = 0;
    second->setOption(MDO_DEMUX_PLUGIN_FIRST, &ffmpegFirst, sizeof(ffmpegFirst));
    second->open(zqtest::mediaPath("h264_aac.mp4").c_str(), &PlaybackRecorder::callback, &other);
    ASSERT_TRUE(other.waitFor(MDT_OpenResult));
    EXPECT_EQ(other.eventsOf(MDT_OpenResult).front().intValue(), 1);
    second->release();
    EXPECT_EQ(demuxCounts().opens, 1);
    auto offers = symbolOf<int (*)(const char*)>(demux, "TestDemuxPluginDecoderOffers");
    ASSERT_NE(offers, nullptr);
    EXPECT_EQ(offers(zqtest::mediaPath("h264_aac.mp4").c_str()), 0);
}

TEST_F(PluginTest, TheThumbnailExtractorOpensAPlugInSourceThroughItsOwnPlugIns)
{
    makeDecoderWithPlugins();
    open("testplug://" + zqtest::mediaPath("h264_aac_gop50.mp4"));
    ASSERT_EQ(openResult(), 1);
    RequestVideoThumbnail request{};
    request.pts = 2000;
    request.width = 160;
    request.height = 120;
    ASSERT_TRUE(decoder->setOption(MDO_REQUEST_VIDEO_THUMBNAIL, &request, sizeof(request)));
    ASSERT_TRUE(recorder.waitFor(MDT_VideoThumbnail));
    auto otherOpens = symbolOf<int (*)()>(demux, "TestDemuxPluginOtherOpens");
    ASSERT_NE(otherOpens, nullptr);
    EXPECT_EQ(otherOpens(), 1);  // its own stream, outside the playback environment
    EXPECT_EQ(demuxCounts().opens, 1);
}
