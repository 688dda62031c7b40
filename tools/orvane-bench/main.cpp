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

#include "orvane/OrvaneModule.h"

namespace {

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
    std::fprintf(stderr, "usage: orvane-bench FILE [--threads N]  (0: the codec's own choice from the processor count)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string file;
    int threads = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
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
    // Unpaced decoding: nothing is late, so nothing may be dropped.
    decoder->setOption(zq::md::MDO_ENABLE_DROP_VIDEO_PACKETS, &value, sizeof(value));
    decoder->setHardwareDecode(false);
    decoder->setPreferedOperation(zq::md::PREFER_HIGH_BIT_DEPTH, true);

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
