// What crosses between the decoder and the shared libraries in its plug-in folder. A demuxer plug-in
// exports OpenCustomStream and opens sources ffmpeg cannot open by URL; a media plug-in exports
// OnLoadMediaPlugin and watches a playing decoder. Every entry point has C linkage.
#pragma once
#include <cstdint>

#include "orvane/IOrvaneEx.h"

struct AVFormatContext;
struct AVPacket;

namespace zq::md {

using PluginLogFunction = void (*)(const char* format, ...);

// Handed to OnLoadMediaPlugin; owned by the decoder.
struct MediaPluginHost {
    int32_t version = 8;
    int32_t reserved = 0;
    void* libraryHandle = nullptr;
    AVFormatContext* source = nullptr;  // null before a source is open
    IOrvaneEx* decoder = nullptr;
    PluginLogFunction log = nullptr;
};
static_assert(sizeof(MediaPluginHost) == 40);

}  // namespace zq::md

namespace MediaPlugin {

// What a media plug-in returns from OnLoadMediaPlugin; the decoder copies its first 40 bytes at most.
struct MediaPluginFunction {
    int32_t size;
    int32_t reserved;
    void (*onReadPacket)(MediaPluginFunction* self, AVPacket* packet);
    void (*onSeek)(MediaPluginFunction* self, int64_t microseconds);
    void (*onDecodedFrameBuffer)(MediaPluginFunction* self, zq::md::IFrameBuffer* frame);
    void (*onMediaEvent)(MediaPluginFunction* self, zq::md::OrvaneEvent event, void* data, int size);
};
static_assert(sizeof(MediaPluginFunction) == 40);

enum BusinessType : int32_t {
    BUSINESS_NONE = 0,
    BUSINESS_PLAYBACK = 1,
};

// The environment of a demuxer plug-in: reference-counted, freed when the count reaches 0.
struct StreamSourcePluginEnv {
    zq::md::PluginLogFunction log;
    int (*interrupt)(void* context);   // 1: abort what is being done
    void* interruptContext;
    int (*readCancel)(void* context);  // 1: abandon the pending read, a newer position is wanted
    void* readCancelContext;
    int32_t businessType;
    int32_t reserved;
    zq::md::IOrvaneEx* decoder;        // null where no decoder plays (the media-information helper)
    int (*AddRef)(StreamSourcePluginEnv* env);
    int (*Release)(StreamSourcePluginEnv* env);
    int32_t refCount;
    int32_t reserved2;
};
static_assert(sizeof(StreamSourcePluginEnv) == 80);

// One chapter, filled by the plug-in.
struct ChapterRecord {
    uint8_t own[8];     // the plug-in's own
    int32_t value;      // what the decoder reports for the chapter
    int32_t preferred;  // non-zero: the chapter to select when none is asked for
};
static_assert(sizeof(ChapterRecord) == 16);

}  // namespace MediaPlugin

extern "C" {
using OnLoadMediaPluginFn = MediaPlugin::MediaPluginFunction* (*)(zq::md::MediaPluginHost* host);
using OnUnloadMediaPluginFn = void (*)(MediaPlugin::MediaPluginFunction* descriptor);

using OpenCustomStreamFn = AVFormatContext* (*)(const char* url, MediaPlugin::StreamSourcePluginEnv* env);
using CloseCustomStreamFn = void (*)(AVFormatContext* context, AVFormatContext** where);
using SeekCustomStreamFn = int64_t (*)(AVFormatContext* context, int64_t ms);
using ReadCustomStreamFn = bool (*)(AVFormatContext* context, AVPacket* packet);
using OnReadCustomStreamFn = void (*)(AVFormatContext* context, AVPacket* packet);
using GetChapterInfosFn = void (*)(AVFormatContext* context, MediaPlugin::ChapterRecord* records, int* count);
using SelectChapterFn = AVFormatContext* (*)(AVFormatContext** context, MediaPlugin::ChapterRecord* record);
using FreeChapterInfosFn = void (*)(MediaPlugin::ChapterRecord* records, int count);
using SeekCompletedFn = void (*)(AVFormatContext* context, int result);
using IsBufferEOFFn = bool (*)(AVFormatContext* context);
using OnMediaEventFn = void (*)(AVFormatContext* context, zq::md::OrvaneEvent event, void* data, int size);
}
