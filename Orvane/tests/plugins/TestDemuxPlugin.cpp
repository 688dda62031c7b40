// A demuxer plug-in for tests: "testplug://<file>" opens a local file through ffmpeg and reads, seeks
// and reports three chapters itself; "testplug-held://<file>" keeps saying its data is not exhausted
// until asked through TestDemuxPluginRelease; "testplug-wild://<file>" reports absurd chapter counts.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "orvane/MediaPlugin.h"

namespace {

struct State {
    AVFormatContext* context = nullptr;
    bool exhausted = false;
    bool held = false;
    bool wild = false;
};

std::mutex g_mutex;
State g_state;
std::atomic<int> g_reads{0}, g_seeks{0}, g_seekResults{0}, g_events{0}, g_opens{0};
std::atomic<bool> g_released{false};
MediaPlugin::StreamSourcePluginEnv* g_env = nullptr;

bool take(const char* url, const char* scheme, std::string& path)
{
    const size_t n = std::strlen(scheme);
    if (std::strncmp(url, scheme, n) != 0)
        return false;
    path = url + n;
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) AVFormatContext* OpenCustomStream(const char* url, MediaPlugin::StreamSourcePluginEnv* env)
{
    std::string path;
    bool held = false, wild = false;
    if (take(url, "testplug-held://", path))
        held = true;
    else if (take(url, "testplug-wild://", path))
        wild = true;
    else if (!take(url, "testplug://", path))
        return nullptr;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state = State{context, false, held, wild};
    g_env = env;
    ++g_opens;
    return context;
}

__attribute__((visibility("default"))) void CloseCustomStream(AVFormatContext* context, AVFormatContext** where)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    avformat_close_input(where);
    g_state = State{};
}

__attribute__((visibility("default"))) bool ReadCustomStream(AVFormatContext* context, AVPacket* packet)
{
    const int ret = av_read_frame(context, packet);
    if (ret == AVERROR_EOF) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_state.exhausted = true;
    }
    if (ret < 0)
        return false;
    ++g_reads;
    return true;
}

__attribute__((visibility("default"))) int64_t SeekCustomStream(AVFormatContext* context, int64_t ms)
{
    ++g_seeks;
    if (av_seek_frame(context, -1, ms * 1000, AVSEEK_FLAG_BACKWARD) < 0)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.exhausted = false;
    return 1;
}

__attribute__((visibility("default"))) void SeekCompleted(AVFormatContext*, int result)
{
    if (result >= 0)
        ++g_seekResults;
}

__attribute__((visibility("default"))) bool IsBufferEOF(AVFormatContext*)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.exhausted && (!g_state.held || g_released);
}

__attribute__((visibility("default"))) void GetChapterInfos(AVFormatContext*, MediaPlugin::ChapterRecord* records, int* count)
{
    bool wild;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        wild = g_state.wild;
    }
    if (wild) {
        // First a count no buffer should be made for, then (if asked again) more than was asked for.
        *count = records ? 1 << 20 : 1 << 30;
        return;
    }
    if (!records) {
        *count = 3;
        return;
    }
    for (int i = 0; i < *count && i < 3; ++i) {
        records[i].value = 10 * (i + 1);
        records[i].preferred = i == 1;
    }
}

__attribute__((visibility("default"))) void FreeChapterInfos(MediaPlugin::ChapterRecord*, int) {}

__attribute__((visibility("default"))) void OnMediaEvent(AVFormatContext*, zq::md::OrvaneEvent, void*, int)
{
    ++g_events;
}

// For the tests.
__attribute__((visibility("default"))) void TestDemuxPluginCounts(int* opens, int* reads, int* seeks, int* seekResults, int* events)
{
    *opens = g_opens, *reads = g_reads, *seeks = g_seeks, *seekResults = g_seekResults, *events = g_events;
}

__attribute__((visibility("default"))) void TestDemuxPluginRelease() { g_released = true; }

__attribute__((visibility("default"))) int TestDemuxPluginExhausted()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.exhausted;
}

__attribute__((visibility("default"))) int TestDemuxPluginEnvIsPlayback()
{
    return g_env && g_env->businessType == MediaPlugin::BUSINESS_PLAYBACK && g_env->decoder != nullptr &&
           g_env->interrupt && g_env->interrupt(g_env->interruptContext) == 0;
}
}
