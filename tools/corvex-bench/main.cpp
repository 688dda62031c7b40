// corvex-bench: figures of the engine layer, one JSON line per run.
//   play FILE [--seconds S]          time to first frame, frames shown/dropped, A/V error
//   seek FILE --to MS [--accurate]   ms from the seek call to the first frame shown
//   snapshot FILE --at MS --out PNG  the frame at that time drawn through the render system
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "Corvex/AppleCorvex.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXRunLoop.h"

using namespace Corvex;
using namespace std::chrono_literals;

namespace {

struct Handler : CorvexEventDelegator {
    bool failed = false, ended = false;
    void onPlayFailed() override { failed = true; }
    void onPlayingEnded() override { ended = true; }
};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int usage()
{
    std::fprintf(stderr, "usage: corvex-bench play FILE [--seconds S]\n"
                         "       corvex-bench seek FILE --to MS [--accurate]\n"
                         "       corvex-bench snapshot FILE --at MS --out PNG\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::string command = argv[1], file = argv[2], out;
    double seconds = 10;
    int64_t to = 0;
    bool accurate = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if ((a == "--to" || a == "--at") && i + 1 < argc) to = std::atoll(argv[++i]);
        else if (a == "--accurate") accurate = true;
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else return usage();
    }

    CXRunLoop loop;
    loop.install();
    auto view = CXHeadlessRenderView::create(1280, 720, &loop);
    if (!view) {
        std::printf("{\"error\":\"no headless EGL context\"}\n");
        return 1;
    }
    auto engine = AppleCorvex::create();
    auto handler = std::make_shared<Handler>();
    engine->setEventHandler(handler);
    auto firstFrame = [&] { return engine->playbackStats().firstFrameShownAt != 0 || handler->failed; };
    engine->play(file, view);
    int rc = 0;

    if (command == "play") {
        loop.runUntil(firstFrame, 30000ms);
        auto s = engine->playbackStats();
        double ttff = s.firstFrameShownAt ? (s.firstFrameShownAt - s.playCalledAt) / 1e6 : -1;
        // Steady state: A/V error counted from 1 s after the first frame; then 2 s paused for CPU.
        loop.runFor(1000ms);
        auto warm = engine->playbackStats();
        loop.runUntil([&] { return handler->ended || handler->failed; },
                      std::chrono::milliseconds(int64_t(std::max(0.0, seconds - 1) * 1000)));
        auto s2 = engine->playbackStats();
        engine->pausePlay(true);
        loop.runFor(200ms);
        double c0 = cpuSeconds();
        auto w0 = std::chrono::steady_clock::now();
        loop.runFor(2000ms);
        double pausedCpu = (cpuSeconds() - c0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::printf("{\"command\":\"play\",\"file\":\"%s\",\"failed\":%s,\"time_to_first_frame_ms\":%.1f,"
                    "\"frames_shown\":%lld,\"frames_dropped\":%lld,\"av_error_mean_ms\":%.1f,\"av_error_max_ms\":%.1f,"
                    "\"av_error_min_ms\":%.1f,\"av_error_max_pos_ms\":%.1f,\"audio_clock\":%s,"
                    "\"steady_shown_from\":%lld,\"paused_cpu_percent\":%.2f}\n",
                    file.c_str(), handler->failed ? "true" : "false", ttff, (long long)s2.framesShown,
                    (long long)s2.framesDropped, s2.avErrorMeanMs, s2.avErrorMaxMs, s2.avErrorMinMs, s2.avErrorMaxPosMs,
                    s2.audioClock ? "true" : "false", (long long)warm.framesShown, pausedCpu * 100);
        rc = handler->failed ? 1 : 0;
    } else if (command == "seek") {
        loop.runUntil(firstFrame, 30000ms);
        loop.runFor(300ms);
        engine->seek(to, accurate);
        bool ok = loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        auto s = engine->playbackStats();
        double ms = ok && s.seekFrameShownAt ? (s.seekFrameShownAt - s.lastSeekCalledAt) / 1e6 : -1;
        std::printf("{\"command\":\"seek\",\"file\":\"%s\",\"to\":%lld,\"accurate\":%s,\"seek_to_first_frame_ms\":%.1f,"
                    "\"landed_pts\":%lld}\n",
                    file.c_str(), (long long)to, accurate ? "true" : "false", ms, (long long)s.lastShownPts);
        rc = ms < 0 ? 1 : 0;
    } else if (command == "snapshot") {
        loop.runUntil(firstFrame, 30000ms);
        engine->pausePlay(true);
        engine->seek(to, true);
        bool ok = loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        loop.runFor(50ms);
        view->paint();
        bool saved = ok && !out.empty() && view->savePng(out);
        std::printf("{\"command\":\"snapshot\",\"file\":\"%s\",\"at\":%lld,\"frame_pts\":%lld,\"out\":\"%s\",\"saved\":%s}\n",
                    file.c_str(), (long long)to, (long long)engine->playbackStats().lastShownPts, out.c_str(),
                    saved ? "true" : "false");
        rc = saved ? 0 : 1;
    } else {
        rc = usage();
    }
    engine->stop();
    engine.reset();
    AppleCorvex::waitForReleases(20000);
    loop.drain();
    setMainQueue(nullptr);
    return rc;
}
