// The engine's play, seek and stop on the input as a media file (an anonymous memory file), with no
// view: the sequence a user drives, where every path must end in an end event or a stop, never a hang.
// The last bytes choose the seeks. One input is a bounded run.
#include <chrono>
#include <cstdint>
#include <memory>

#include "../../Orvane/fuzz/FuzzSource.h"
#include "Corvex/AppleCorvex.h"
#include "Corvex/CXRunLoop.h"

namespace {

struct Handler : Corvex::CorvexEventDelegator {
    bool done = false;
    void onPlayingEnded() override { done = true; }
    void onPlayFailed() override { done = true; }
};

Corvex::CXRunLoop* g_loop = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lives for the process: late callbacks of a release may still be posted to it.
    g_loop = new Corvex::CXRunLoop;
    g_loop->install();
    zqfuzz::keepPluginsLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace std::chrono_literals;
    zqfuzz::MemorySource source(data, size);
    if (!source.ok())
        return 0;
    auto handler = std::make_shared<Handler>();
    {
        auto engine = Corvex::AppleCorvex::create();
        engine->setEventHandler(handler);
        engine->setDecodingThreads(1);
        engine->play(source.path(), nullptr);
        g_loop->runUntil([&] { return handler->done; }, 300ms);
        const uint8_t a = size > 0 ? data[size - 1] : 0;
        const uint8_t b = size > 1 ? data[size - 2] : 0;
        if (!handler->done) {
            engine->seek(int64_t(a) * 40, (b & 1) != 0);
            g_loop->runUntil([&] { return handler->done; }, 150ms);
        }
        if (!handler->done) {
            engine->pausePlay((b & 2) != 0);
            engine->seek(int64_t(b) * 100, (a & 1) != 0);
            engine->seek(0, true);
            g_loop->runUntil([&] { return handler->done; }, 150ms);
        }
        engine->stop();
    }
    // Every release is over before the next input: a release that never ends is a hang libFuzzer reports.
    while (!Corvex::AppleCorvex::waitForReleases(100))
        g_loop->runFor(10ms);
    g_loop->drain();
    return 0;
}
