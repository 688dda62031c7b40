// Decodes a file through libOrvane.so with no pacing and prints one JSON line of counts and throughput.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "orvane/OrvaneModule.h"

namespace {

// Buffers the decoder decodes into (its caller-buffer path): a picture is taken where it was decoded, as a
// host that draws from the decoder's own pictures takes it, with no copy into a frame of the library's.
class CallerBuffers {
public:
    // The descriptor the decoder reads (48 bytes); the rest is ours.
    struct Buffer {
        int32_t width, height;
        uint8_t* planes[3];
        int32_t lines[3];
        int32_t state;  // 1 while a frame names it (written by the decoder); set back once we let it go
        int32_t format;
        bool decoding;
        std::vector<uint8_t> memory;
    };

    ~CallerBuffers()
    {
        for (Buffer* b : m_buffers)
            delete b;
    }
    zq::md::VideoFrameAllocator record()
    {
        zq::md::VideoFrameAllocator a{};
        a.size = sizeof(a);
        a.user = this;
        a.alloc = &CallerBuffers::alloc;
        a.free = &CallerBuffers::free;
        return a;
    }
    // The frame (one of the decoder's caller-buffer frames) is released: its buffer may be decoded into again.
    static void released(zq::md::IFrameBuffer* frame)
    {
        int size = 0;
        uint8_t* content = frame->buffer(&size);
        Buffer* b = nullptr;
        if (content && size >= int(sizeof(b)))
            std::memcpy(&b, content, sizeof(b));
        if (b)
            __atomic_store_n(&b->state, 0, __ATOMIC_RELEASE);
    }

private:
    static int alloc(int, int width, int height, int lineSize, int format, void* user, void** out)
    {
        auto* self = static_cast<CallerBuffers*>(user);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
        if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->nb_components != 3 || (d->flags & AV_PIX_FMT_FLAG_RGB))
            return 1;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        for (Buffer* b : self->m_buffers) {
            if (!b->decoding && __atomic_load_n(&b->state, __ATOMIC_ACQUIRE) != 1 && b->format == format &&
                b->width == width && b->height == height && b->lines[0] == lineSize) {
                b->decoding = true;
                *out = b;
                return 0;
            }
        }
        const int chromaLine = ((lineSize >> d->log2_chroma_w) + 63) / 64 * 64;
        const int chromaRows = -((-height) >> d->log2_chroma_h);
        const size_t luma = size_t(lineSize) * height + 256, chroma = size_t(chromaLine) * chromaRows + 256;
        auto* b = new Buffer{};
        b->memory.resize(luma + 2 * chroma + 64 * 3);
        uint8_t* base = b->memory.data() + (64 - reinterpret_cast<uintptr_t>(b->memory.data()) % 64) % 64;
        b->width = width;
        b->height = height;
        b->format = format;
        b->planes[0] = base;
        b->planes[1] = base + (luma + 63) / 64 * 64;
        b->planes[2] = b->planes[1] + (chroma + 63) / 64 * 64;
        b->lines[0] = lineSize;
        b->lines[1] = b->lines[2] = chromaLine;
        b->decoding = true;
        self->m_buffers.push_back(b);
        *out = b;
        return 0;
    }
    static void free(void* user, void* descriptor)
    {
        auto* self = static_cast<CallerBuffers*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        static_cast<Buffer*>(descriptor)->decoding = false;
    }

    std::mutex m_mutex;
    std::vector<Buffer*> m_buffers;
};

struct Run {
    std::atomic<int> openResult{99};
    std::atomic<bool> ended{false};
    std::atomic<bool> failed{false};
    // Pictures the decoder reported into its empty list, and the wait for the next report.
    std::mutex mutex;
    std::condition_variable wake;
    unsigned long long pictures = 0;
    bool sawPicture = false;

    void notify()
    {
        { std::lock_guard<std::mutex> lock(mutex); ++pictures; }
        wake.notify_all();
    }
};

void onEvent(zq::md::OrvaneEvent event, void* data, int size, void* user)
{
    auto* run = static_cast<Run*>(user);
    if (event == zq::md::MDT_OpenResult && data && size >= 4) {
        int32_t value = 0;
        std::memcpy(&value, data, sizeof(value));
        run->openResult = value;
        if (value <= 0)
            run->ended = true;
        run->notify();
    } else if (event == zq::md::MDT_VideoFrame) {
        run->notify();
    } else if (event == zq::md::MDT_PlayEnded) {
        run->ended = true;
        run->notify();
    } else if (event == zq::md::MDT_PlayFailed) {
        run->failed = true;
        run->notify();
    }
}

void quietLog(const char*, void*) {}
void stderrLog(const char* text, void*)
{
    std::fputs(text, stderr);
}

int usage()
{
    std::fprintf(stderr, "usage: orvane-bench FILE [--threads N] [--copy]\n"
                         "  --threads 0: the decoder's own choice for the picture size\n"
                         "  --copy: pictures copied into the library's frames instead of decoded into the bench's buffers\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string file;
    int threads = 1;
    bool copy = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--copy") == 0)
            copy = true;
        else if (file.empty() && argv[i][0] != '-')
            file = argv[i];
        else
            return usage();
    }
    if (file.empty() || threads < 0)
        return usage();

    // Loaded by name from the module directory, as a host does.
    const char* dir = std::getenv("ZQ_MODULE_DIR");
    const std::string path = std::string(dir ? dir : ZQ_MODULE_DIR) + "/" + ORVANE_MODULE_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    auto create = reinterpret_cast<InnerCreateOrvaneFn>(dlsym(module, "InnerCreateOrvane"));
    auto setLog = reinterpret_cast<SetLogFunctionFn>(dlsym(module, "SetLogFunction"));
    if (!create || !setLog) {
        std::fprintf(stderr, "%s lacks the module entry points\n", path.c_str());
        return 1;
    }
    // ORVANE_BENCH_LOG=1 shows the library's log on standard error.
    const char* showLog = std::getenv("ORVANE_BENCH_LOG");
    setLog(showLog && *showLog == '1' ? &stderrLog : &quietLog, nullptr);

    zq::md::IOrvaneEx* decoder = create();
    int32_t value = threads;
    decoder->setOption(zq::md::MDO_VIDEO_DECODE_THREAD_NUM, &value, sizeof(value));
    decoder->setOption(zq::md::MDO_MAX_VIDEO_DECODE_THREAD_NUM, &value, sizeof(value));
    value = 0;
    decoder->setOption(zq::md::MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM, &value, sizeof(value));
    // Unpaced decoding: nothing is late, so nothing may be dropped. The option stops only the non-reference
    // drop; pictures counted as shown that much later than their time are never far enough behind for a GOP drop.
    decoder->setOption(zq::md::MDO_ENABLE_DROP_VIDEO_PACKETS, &value, sizeof(value));
    value = 1 << 30;
    decoder->setOption(zq::md::MDO_VA_SYNC_DELTA, &value, sizeof(value));
    value = 0;
    decoder->setHardwareDecode(false);
    decoder->setPreferedOperation(zq::md::PREFER_HIGH_BIT_DEPTH, true);
    // Declared before the decoder's release below: the decoder gives its buffers back while it ends.
    CallerBuffers buffers;
    if (!copy) {
        value = 1;
        decoder->setOption(zq::md::MDO_ENABLE_ZERO_COPY_VIDEO_FRAME, &value, sizeof(value));
        zq::md::VideoFrameAllocator record = buffers.record();
        decoder->setOption(zq::md::MDO_VIDEO_FRAME_ALLOCATOR, &record, sizeof(record));
    }

    Run run;
    const auto start = std::chrono::steady_clock::now();
    decoder->open(file.c_str(), &onEvent, &run);
    long long videoFrames = 0;
    long long audioSamples = 0;
    int audioRate = 0;
    while (!run.ended) {
        unsigned long long seen;
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            seen = run.pictures;
        }
        bool got = false;
        // Sound is taken as fast as pictures: the end of play waits for both.
        while (zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(false)) {
            auto* audio = static_cast<zq::md::IAudioFrameBuffer*>(frame);
            audioSamples += audio->frameSize();
            audioRate = audio->sampleRate();
            decoder->popFrameBuffer(false);
            frame->release();
            got = true;
        }
        if (zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(true)) {
            decoder->popFrameBuffer(true);
            auto* video = static_cast<zq::md::IVideoFrameBuffer*>(frame);
            const bool caller = video->type() == zq::md::HOT_CALLER_BUFFER;
            if (caller)
                CallerBuffers::released(frame);
            frame->release();
            ++videoFrames;
            got = true;
        }
        if (!got) {
            // Asleep until the decoder reports a picture or the end. Sound has no report of its own: with
            // pictures it is taken at their pace, without them a short wait paces the look.
            std::unique_lock<std::mutex> lock(run.mutex);
            if (run.pictures != seen)
                run.sawPicture = true;
            const auto bound = videoFrames > 0 || run.sawPicture ? std::chrono::milliseconds(10)
                                                                : std::chrono::milliseconds(1);
            run.wake.wait_for(lock, bound, [&] { return run.pictures != seen || run.ended; });
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    decoder->release();

    if (run.openResult != 1) {
        std::fprintf(stderr, "open failed: %d\n", run.openResult.load());
        return 1;
    }
    std::printf("{\"video_frames\":%lld,\"audio_samples\":%lld,\"audio_rate\":%d,\"seconds\":%.3f,\"fps\":%.1f}\n",
                videoFrames, audioSamples, audioRate, seconds, seconds > 0 ? videoFrames / seconds : 0.0);
    return run.failed ? 1 : 0;
}
