// A media plug-in for tests: counts what it is shown and, at the start of play, raises a message of
// its own through the decoder it was given.
#include <atomic>
#include <mutex>
#include <vector>

#include "orvane/MediaPlugin.h"

namespace {

MediaPlugin::MediaPluginFunction g_descriptor{};
zq::md::IOrvaneEx* g_decoder = nullptr;
std::atomic<int> g_packets{0}, g_seeks{0}, g_frames{0}, g_loads{0}, g_unloads{0};
std::mutex g_mutex;
std::vector<int> g_events;

void onReadPacket(MediaPlugin::MediaPluginFunction* self, AVPacket*)
{
    if (self == &g_descriptor)
        ++g_packets;
}
void onSeek(MediaPlugin::MediaPluginFunction*, int64_t) { ++g_seeks; }
void onFrame(MediaPlugin::MediaPluginFunction*, zq::md::IFrameBuffer* frame)
{
    if (frame)
        ++g_frames;
}
void onEvent(MediaPlugin::MediaPluginFunction*, zq::md::OrvaneEvent event, void*, int)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_events.push_back(event);
    }
    // Raised from inside the fan-out: the decoder must take it without deadlocking.
    if (event == zq::md::MDT_BeginPlay && g_decoder)
        g_decoder->dispatchEvent("testplug.begin", nullptr, 0);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) MediaPlugin::MediaPluginFunction* OnLoadMediaPlugin(zq::md::MediaPluginHost* host)
{
    if (!host || host->version != 8 || !host->decoder)
        return nullptr;
    g_decoder = host->decoder;
    g_descriptor = MediaPlugin::MediaPluginFunction{sizeof(MediaPlugin::MediaPluginFunction), 0, &onReadPacket, &onSeek,
                                                    &onFrame, &onEvent};
    ++g_loads;
    return &g_descriptor;
}

__attribute__((visibility("default"))) void OnUnloadMediaPlugin(MediaPlugin::MediaPluginFunction*)
{
    ++g_unloads;
    g_decoder = nullptr;
}

__attribute__((visibility("default"))) void TestMediaPluginCounts(int* loads, int* unloads, int* packets, int* seeks, int* frames)
{
    *loads = g_loads, *unloads = g_unloads, *packets = g_packets, *seeks = g_seeks, *frames = g_frames;
}

__attribute__((visibility("default"))) int TestMediaPluginEvents(int* out, int capacity)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (int e : g_events)
        if (n < capacity)
            out[n++] = e;
    return static_cast<int>(g_events.size());
}
}
