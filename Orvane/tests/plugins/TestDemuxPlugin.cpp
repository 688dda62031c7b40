// A demuxer plug-in for tests: "testplug://<file>" opens a local file through ffmpeg and reads, seeks
// and reports three chapters itself, keeping apart the streams of a decoder and of its thumbnail extractor; "testplug-held://<file>" keeps saying its data is not exhausted
// until asked through TestDemuxPluginRelease; "testplug-wild://<file>" reports absurd chapter counts.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "orvane/MediaPlugin.h"

namespace {

struct State {
    bool exhausted = false;
    bool held = false;
    bool wild = false;
};

// One state per open stream: the playing decoder and its thumbnail extractor each open their own.
std::mutex g_mutex;
std::map<AVFormatContext*, State> g_states;
AVFormatContext* g_decoderContext = nullptr;  // the stream the playing decoder opened last
std::atomic<int> g_reads{0}, g_seeks{0}, g_seekResults{0}, g_events{0}, g_opens{0}, g_otherOpens{0};
std::atomic<bool> g_released{false};
MediaPlugin::StreamSourcePluginEnv* g_env = nullptr;
std::map<std::string, int> g_decoderOffers;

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
    // The playing decoder's environment; the thumbnail extractor's lends only user pointers.
    const bool fromDecoder = env && env->decoder && env->businessType == MediaPlugin::BUSINESS_PLAYBACK;
    if (fromDecoder) {
        std::lock_guard<std::mutex> lock(g_mutex);
        ++g_decoderOffers[url];
    }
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
    g_states[context] = State{false, held, wild};
    if (fromDecoder) {
        g_decoderContext = context;
        g_env = env;
        ++g_opens;
    } else {
        ++g_otherOpens;
    }
    return context;
}

__attribute__((visibility("default"))) void CloseCustomStream(AVFormatContext* context, AVFormatContext** where)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_states.erase(context);
    if (context == g_decoderContext)
        g_decoderContext = nullptr;
    avformat_close_input(where);
}

__attribute__((visibility("default"))) bool ReadCustomStream(AVFormatContext* context, AVPacket* packet)
{
    const int ret = av_read_frame(context, packet);
    if (ret == AVERROR_EOF) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_states[context].exhausted = true;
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
    g_states[context].exhausted = false;
    return 1;
}

__attribute__((visibility("default"))) void SeekCompleted(AVFormatContext*, int result)
{
    if (result >= 0)
        ++g_seekResults;
}

__attribute__((visibility("default"))) bool IsBufferEOF(AVFormatContext* context)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const State& state = g_states[context];
    return state.exhausted && (!state.held || g_released);
}

__attribute__((visibility("default"))) void GetChapterInfos(AVFormatContext* context, MediaPlugin::ChapterRecord* records, int* count)
{
    bool wild;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        wild = g_states[context].wild;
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
    return g_decoderContext && g_states[g_decoderContext].exhausted;
}

// How often a playing decoder offered this address, and how many streams others (the thumbnail extractor) opened.
__attribute__((visibility("default"))) int TestDemuxPluginDecoderOffers(const char* url)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_decoderOffers.find(url);
    return it == g_decoderOffers.end() ? 0 : it->second;
}

__attribute__((visibility("default"))) int TestDemuxPluginOtherOpens() { return g_otherOpens; }

__attribute__((visibility("default"))) int TestDemuxPluginEnvIsPlayback()
{
    return g_env && g_env->businessType == MediaPlugin::BUSINESS_PLAYBACK && g_env->decoder != nullptr &&
           g_env->interrupt && g_env->interrupt(g_env->interruptContext) == 0;
}
}
