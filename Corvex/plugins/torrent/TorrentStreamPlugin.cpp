// The decoder's demuxer plug-in for "torrent://<info hash>/<file index>": it reads the file from
// the torrent engine while it downloads, through the streams the playback engine hands the decoder
// as a user pointer, and lets ffmpeg demux and seek it over that byte stream.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include "Corvex/QuilletStream.h"
#include "orvane/MediaPlugin.h"

namespace {

constexpr const char* kScheme = "torrent://";
constexpr int kIoBufferBytes = 64 * 1024;
constexpr int64_t kProbeBytes = 2 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 1000000;

struct OpenStream {
    std::unique_ptr<Corvex::QuilletFileStream> file;
    MediaPlugin::StreamSourcePluginEnv* env = nullptr;
    AVIOContext* io = nullptr;
    int64_t position = 0;
    // The last read gave up before its bytes came (stop, newer seek, removed torrent).
    bool readAborted = false;
};

std::mutex g_mutex;
std::map<AVFormatContext*, OpenStream*> g_streams;

void log(MediaPlugin::StreamSourcePluginEnv* env, const char* text, const char* detail)
{
    if (env && env->log)
        env->log("TorrentStream, %s %s", text, detail);
}

// "torrent://<hash>/<index>": the hash up to the next "/", then a decimal int32.
bool parseUrl(const char* url, std::string& hash, int32_t& index)
{
    const size_t n = std::strlen(kScheme);
    if (!url || std::strncmp(url, kScheme, n) != 0)
        return false;
    const std::string rest(url + n);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    hash = rest.substr(0, slash);
    const std::string digits = rest.substr(slash + 1);
    if (digits.empty() || digits.size() > 10)
        return false;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX)
        return false;
    index = static_cast<int32_t>(value);
    return true;
}

// Asked by a waiting read: the decoder wants it to stop, or a newer position is wanted.
int64_t readControl(void* context)
{
    auto* env = static_cast<MediaPlugin::StreamSourcePluginEnv*>(context);
    if (env->interrupt && env->interrupt(env->interruptContext) == 1)
        return Corvex::kQuilletReadInterrupted;
    if (env->readCancel && env->readCancel(env->readCancelContext) == 1)
        return Corvex::kQuilletReadCancelled;
    return 0;
}

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* stream = static_cast<OpenStream*>(opaque);
    const Corvex::QuilletReadControl control{&readControl, stream->env};
    const int64_t n = stream->file->read(stream->position, buffer, size, control);
    if (n > 0) {
        stream->position += n;
        stream->readAborted = false;
        return static_cast<int>(n);
    }
    if (n == 0)
        return AVERROR_EOF;
    stream->readAborted = true;
    if (n == Corvex::kQuilletReadInterrupted || n == Corvex::kQuilletReadCancelled)
        return AVERROR_EXIT;
    return AVERROR(EIO);
}

int64_t seekPacket(void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<OpenStream*>(opaque);
    const int64_t size = stream->file->size();
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += stream->position;
        break;
    case SEEK_END:
        offset += size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    stream->position = offset;
    stream->readAborted = false;
    return offset;
}

void freeStream(OpenStream* stream)
{
    if (stream->io) {
        av_freep(&stream->io->buffer);
        avio_context_free(&stream->io);
    }
    stream->file.reset();
    if (stream->env && stream->env->Release)
        stream->env->Release(stream->env);
    delete stream;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) AVFormatContext* OpenCustomStream(const char* url,
                                                                         MediaPlugin::StreamSourcePluginEnv* env)
{
    std::string hash;
    int32_t index = 0;
    if (!env || !parseUrl(url, hash, index))
        return nullptr;
    // Only a playing decoder carries the engine's streams.
    auto* streams = env->decoder ? static_cast<Corvex::QuilletStreams*>(env->decoder->getUserPointer(Corvex::kQuilletStreamsKey))
                                 : nullptr;
    if (!streams) {
        log(env, "no torrent engine for", url);
        return nullptr;
    }
    auto stream = new OpenStream;
    stream->file = streams->openFileStream(hash, index);
    if (!stream->file) {
        log(env, "no such torrent file:", url);
        delete stream;
        return nullptr;
    }
    if (env->AddRef)
        env->AddRef(env);
    stream->env = env;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    stream->io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, stream, &readPacket, nullptr, &seekPacket) : nullptr;
    if (!stream->io) {
        av_free(buffer);
        freeStream(stream);
        return nullptr;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        freeStream(stream);
        return nullptr;
    }
    context->pb = stream->io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The file's own name helps the probe; the bytes decide.
    const std::string name = stream->file->name();
    if (avformat_open_input(&context, name.c_str(), nullptr, nullptr) < 0) {
        // ffmpeg freed the context; the byte stream is ours.
        log(env, "not a media file:", url);
        freeStream(stream);
        return nullptr;
    }
    // Bytes come at the swarm's pace: the stream information is taken from the first 2 MB and one
    // second of media rather than ffmpeg's 5 MB and 5 s.
    context->probesize = kProbeBytes;
    context->max_analyze_duration = kAnalyzeMicroseconds;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_streams[context] = stream;
    return context;
}

__attribute__((visibility("default"))) void CloseCustomStream(AVFormatContext* context, AVFormatContext** where)
{
    OpenStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto it = g_streams.find(context);
        if (it != g_streams.end()) {
            stream = it->second;
            g_streams.erase(it);
        }
    }
    AVFormatContext* closing = context;
    avformat_close_input(&closing);
    if (where)
        *where = nullptr;
    if (stream)
        freeStream(stream);
}

__attribute__((visibility("default"))) bool IsBufferEOF(AVFormatContext* context)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_streams.find(context);
    // An end that came from a read that gave up is no end of the file.
    return it == g_streams.end() || !it->second->readAborted;
}

}  // extern "C"
