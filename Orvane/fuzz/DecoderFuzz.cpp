// Opens the input as a media file through the decoder's exported interface (the module loaded by name),
// takes every picture and sound frame it decodes, and releases it. One input is a bounded run: it ends at
// the decoder's end or failure, or after a cap on frames and time that no seed reaches.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "FuzzSource.h"
#include "orvane/OrvaneModule.h"

namespace {

InnerCreateOrvaneFn g_create = nullptr;

struct Run {
    std::atomic<bool> ended{false};
};

void onEvent(zq::md::OrvaneEvent event, void* data, int size, void* user)
{
    auto* run = static_cast<Run*>(user);
    if (event == zq::md::MDT_OpenResult && data && size >= 4) {
        int32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        if (value <= 0)
            run->ended = true;
    } else if (event == zq::md::MDT_PlayEnded) {
        run->ended = true;
    }
}

void quietLog(const char*, void*) {}
// ZQ_FUZZ_LOG=1 shows the decoder's log, to see where an input that was reported spends its time.
void stderrLog(const char* text, void*) { std::fprintf(stderr, "%s\n", text); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = std::getenv("ZQ_MODULE_DIR");
    const std::string path = std::string(dir && *dir ? dir : ZQ_MODULE_DIR) + "/" + ORVANE_MODULE_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        std::exit(1);
    }
    g_create = reinterpret_cast<InnerCreateOrvaneFn>(dlsym(module, "InnerCreateOrvane"));
    if (auto setLog = reinterpret_cast<SetLogFunctionFn>(dlsym(module, "SetLogFunction")))
        setLog(std::getenv("ZQ_FUZZ_LOG") ? &stderrLog : &quietLog, nullptr);
    if (!g_create)
        std::exit(1);
    zqfuzz::keepPluginsLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zqfuzz::MemorySource source(data, size);
    if (!source.ok())
        return 0;
    zq::md::IOrvaneEx* decoder = g_create();
    int32_t one = 1, zero = 0;
    decoder->setOption(zq::md::MDO_VIDEO_DECODE_THREAD_NUM, &one, sizeof one);
    decoder->setOption(zq::md::MDO_MAX_VIDEO_DECODE_THREAD_NUM, &one, sizeof one);
    decoder->setOption(zq::md::MDO_ENABLE_AUTO_ADAPT_VIDEO_THREAD_NUM, &zero, sizeof zero);
    decoder->setOption(zq::md::MDO_ENABLE_DROP_VIDEO_PACKETS, &zero, sizeof zero);
    decoder->setHardwareDecode(false);
    Run run;
    if (decoder->open(source.path().c_str(), &onEvent, &run)) {
        // Every seed decodes in full in well under a second: a source that has not ended after this long, even on a loaded machine
        // (nor delivered a great many frames) is one that would never end, a fault of its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int frames = 0;
        while (!run.ended && frames < 5000) {
            if (std::chrono::steady_clock::now() > until) {
                std::fprintf(stderr, "the decoder neither ended nor failed in 30 s (%d frames)\n", frames);
                std::abort();
            }
            bool got = false;
            for (bool video : {false, true}) {
                if (zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(video)) {
                    decoder->popFrameBuffer(video);
                    frame->release();
                    ++frames;
                    got = true;
                }
            }
            if (!got)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    decoder->release();
    return 0;
}
