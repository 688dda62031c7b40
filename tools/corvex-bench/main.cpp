// corvex-bench: figures of the engine layer, one JSON line per run.
//   play FILE [--seconds S]          time to first frame, frames shown/dropped, A/V error
//   seek FILE --to MS [--accurate]   ms from the seek call to the first frame shown
//   snapshot FILE --at MS --out PNG  the frame at that time drawn through the render system
//   sync FILE [--seconds S] [--to MS] picture against sound, measured on what was drawn and heard
//   picture FILE --at MS --out PNG   what takePicture saves of the frame at that time
//   gif FILE --from MS --seconds S --height H --out GIF   a recording of S seconds of play
//   thumbnails FILE --count N --height H   N hover thumbnails spread over the file, one after another
#include <SDL2/SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleLogger.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXRunLoop.h"
#include "Corvex/CXSoundTap.h"
#include "zqtest/MediaTimeline.h"

using namespace Corvex;
using namespace std::chrono_literals;

namespace {

struct Handler : CorvexEventDelegator {
    bool failed = false, ended = false, onlyAudio = false;
    int pictures = 0;
    std::vector<std::pair<CXImagePtr, int32_t>> thumbnails;
    void onPlayFailed() override { failed = true; }
    void onPlayingEnded() override { ended = true; }
    // No picture will come: nothing waits for a first one.
    void onOnlyAudioMode() override { onlyAudio = true; }
    void didTokenPicture() override { ++pictures; }
    void didRequestVideoThumbnail(const CXImagePtr& image, int32_t bizType) override { thumbnails.emplace_back(image, bizType); }
};

double wallSeconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long long fileSize(const std::string& path)
{
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return f ? (long long)f.tellg() : -1;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// One thread of this process: its name, CPU time (ns) and voluntary context switches (wake-ups).
struct ThreadSample {
    std::string name;
    double cpuNs = 0;
    long long wakeups = 0;
};

std::map<int, ThreadSample> sampleThreads()
{
    std::map<int, ThreadSample> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return out;
    while (dirent* e = readdir(dir)) {
        int tid = std::atoi(e->d_name);
        if (tid <= 0)
            continue;
        ThreadSample t;
        std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream(base + "/comm") >> t.name;
        // The thread's CPU clock (kernel encoding of a per-thread clock id), nanoseconds.
        clockid_t cid = (~clockid_t(tid) << 3) | 6;
        timespec ts{};
        if (clock_gettime(cid, &ts) == 0)
            t.cpuNs = ts.tv_sec * 1e9 + ts.tv_nsec;
        std::ifstream status(base + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.wakeups = std::atoll(line.c_str() + 24);
        out[tid] = t;
    }
    closedir(dir);
    return out;
}

// Per-thread CPU (% of one core) and wake-ups per second between two samples, busiest first.
std::string threadReport(const std::map<int, ThreadSample>& a, const std::map<int, ThreadSample>& b, double seconds)
{
    struct Row {
        int tid;
        std::string name;
        double cpu;
        double wakeups;
    };
    std::vector<Row> rows;
    for (const auto& [tid, t] : b) {
        auto it = a.find(tid);
        if (it == a.end())
            continue;
        std::string name = tid == getpid() ? "main(" + t.name + ")" : t.name;
        rows.push_back({tid, name, (t.cpuNs - it->second.cpuNs) / 1e9 / seconds * 100,
                        (t.wakeups - it->second.wakeups) / seconds});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.cpu > y.cpu; });
    std::string out = "[";
    char buf[256];
    for (const Row& r : rows) {
        std::snprintf(buf, sizeof buf, "%s{\"tid\":%d,\"name\":\"%s\",\"cpu_percent\":%.3f,\"wakeups_per_s\":%.1f}",
                      out.size() > 1 ? "," : "", r.tid, r.name.c_str(), r.cpu, r.wakeups);
        out += buf;
    }
    return out + "]";
}

// Moments (steady ns) at which a beep's first sample reached the ear, found in the device's buffers.
class BeepDetector {
public:
    void feed(const CXSoundBuffer& b)
    {
        if (!b.pcm || b.sampleRate <= 0 || b.channels <= 0 || (b.sampleFormat != 1 && b.sampleFormat != 4))
            return;
        const int frames = b.bytes / ((b.sampleFormat == 1 ? 2 : 4) * b.channels);
        std::vector<double> found;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Found in ms from the buffer's first sample, then placed on the steady clock.
        m_scan.feed(b.pcm, frames, b.channels, b.sampleFormat == 4, b.sampleRate, 0.0, found);
        for (double ms : found)
            m_onsets.push_back(b.heardAtNs + int64_t(ms * 1e6));
    }
    std::vector<int64_t> onsets()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onsets;
    }

private:
    std::mutex m_mutex;
    zqtest::BeepScan m_scan;
    std::vector<int64_t> m_onsets;
};

// Each flash paired with the nearest beep (within 400 ms): drawn minus heard, in ms.
std::vector<double> pairFlashes(const std::vector<int64_t>& flashes, const std::vector<int64_t>& beeps, int64_t fromNs,
                                int64_t toNs)
{
    std::vector<double> out;
    for (int64_t f : flashes) {
        if (f < fromNs || f >= toNs)
            continue;
        const int64_t* best = nullptr;
        for (const int64_t& b : beeps)
            if (!best || std::llabs(b - f) < std::llabs(*best - f))
                best = &b;
        if (best && std::llabs(*best - f) < 400'000'000)
            out.push_back((f - *best) / 1e6);
    }
    return out;
}

std::string offsetsJson(const char* name, const std::vector<double>& v)
{
    char buf[512];
    std::string out = std::string("\"") + name + "_ms\":[";
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.1f", i ? "," : "", v[i]);
        out += buf;
    }
    out += "]";
    double sum = 0, lo = 0, hi = 0, worst = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        sum += v[i];
        lo = i ? std::min(lo, v[i]) : v[i];
        hi = i ? std::max(hi, v[i]) : v[i];
        worst = std::max(worst, std::fabs(v[i]));
    }
    std::snprintf(buf, sizeof buf, ",\"%s_mean_ms\":%.1f,\"%s_min_ms\":%.1f,\"%s_max_ms\":%.1f,\"%s_max_abs_ms\":%.1f", name,
                  v.empty() ? 0.0 : sum / double(v.size()), name, lo, name, hi, name, worst);
    return out + buf;
}

// The engine's log lines of one seek, read back from a private log file, as JSON: the engine's
// own stages (ms after the call: issued to the decoder, decoded to its first picture, taken off
// the decoder's list, handed to the view, drawn) and the decoder's seek of the demuxer alone.
std::string seekStagesJson(const std::string& logPath)
{
    std::ifstream in(logPath);
    std::string line, stages = "null";
    long long beginMs = -1, endMs = -1;
    auto stampMs = [](const std::string& l) {
        int h = 0, m = 0, sec = 0, ms = 0;
        // "YYYY/MM/DD HH:MM:SS:mmm ..."
        if (l.size() < 23 || std::sscanf(l.c_str() + 11, "%d:%d:%d:%d", &h, &m, &sec, &ms) != 4)
            return -1LL;
        return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
    };
    while (std::getline(in, line)) {
        if (line.find("[Orvane] begin seek") != std::string::npos)
            beginMs = stampMs(line);
        else if (line.find("[Orvane] end seek") != std::string::npos)
            endMs = stampMs(line);
        double issued, decoded, taken, handed, drawn;
        const size_t at = line.find("Session, seek to ");
        const size_t colon = at == std::string::npos ? at : line.find("ms: ", at);
        if (colon != std::string::npos &&
            std::sscanf(line.c_str() + colon, "ms: issued %lf, decoded %lf, taken %lf, handed %lf, drawn %lf", &issued,
                        &decoded, &taken, &handed, &drawn) == 5) {
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "{\"issued_ms\":%.1f,\"demuxer_seek_ms\":%lld,\"decoded_ms\":%.1f,\"taken_ms\":%.1f,"
                          "\"handed_ms\":%.1f,\"drawn_ms\":%.1f}",
                          issued, beginMs >= 0 && endMs >= beginMs ? endMs - beginMs : -1LL, decoded, taken, handed, drawn);
            stages = buf;
        }
    }
    return stages;
}

int usage()
{
    std::fprintf(stderr, "usage: corvex-bench play FILE [--seconds S] [--threads N]\n"
                         "       corvex-bench seek FILE --to MS [--accurate] [--threads N]\n"
                         "       corvex-bench snapshot FILE --at MS --out PNG [--threads N]\n"
                         "       corvex-bench sync FILE [--seconds S] [--to MS] [--threads N]\n"
                         "       corvex-bench picture FILE --at MS --out PNG\n"
                         "       corvex-bench gif FILE --from MS --seconds S --height H --out GIF\n"
                         "       corvex-bench thumbnails FILE --count N --height H\n");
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
    int threads = 0, count = 100, height = 106;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if ((a == "--to" || a == "--at" || a == "--from") && i + 1 < argc) to = std::atoll(argv[++i]);
        else if (a == "--count" && i + 1 < argc) count = std::max(1, std::atoi(argv[++i]));
        else if (a == "--height" && i + 1 < argc) height = std::max(2, std::atoi(argv[++i]));
        else if (a == "--accurate") accurate = true;
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
        else return usage();
    }

    const auto runStart = std::chrono::steady_clock::now();
    CXRunLoop loop;
    loop.install();
    auto view = CXHeadlessRenderView::create(1280, 720, &loop);
    if (!view) {
        std::printf("{\"error\":\"no headless EGL context\"}\n");
        return 1;
    }
    // Flashes are seen on what was drawn, beeps on what reached the device: set up before play.
    BeepDetector beeps;
    std::vector<int64_t> flashes;
    bool lastBright = false;
    if (command == "sync") {
        setSoundTap([&beeps](const CXSoundBuffer& b) { beeps.feed(b); });
        CXHeadlessRenderView* raw = view.get();
        view->setPaintObserver([raw, &flashes, &lastBright](int64_t paintedNs) {
            const bool bright = raw->centreBrightness(64, 64) > 128;
            if (bright && !lastBright)
                flashes.push_back(paintedNs);
            lastBright = bright;
        });
    }
    auto engine = AppleCorvex::create();
    auto handler = std::make_shared<Handler>();
    engine->setEventHandler(handler);
    if (threads > 0)
        engine->setDecodingThreads(threads);
    auto firstFrame = [&] {
        return engine->playbackStats().firstFrameShownAt != 0 || handler->failed || handler->ended || handler->onlyAudio;
    };
    engine->play(file, view);
    int rc = 0;

    if (command == "play") {
        loop.runUntil(firstFrame, 30000ms);
        auto s = engine->playbackStats();
        double ttff = s.firstFrameShownAt ? (s.firstFrameShownAt - s.playCalledAt) / 1e6 : -1;
        // av_error_* cover every shown frame; steady_av_error_* those from 1 s after the first
        // frame (the engine's own window). Then 2 s paused: CPU of the process and of each thread.
        loop.runFor(1000ms);
        auto warm = engine->playbackStats();
        loop.runUntil([&] { return handler->ended || handler->failed; },
                      std::chrono::milliseconds(int64_t(std::max(0.0, seconds - 1) * 1000)));
        auto s2 = engine->playbackStats();
        engine->pausePlay(true);
        loop.runFor(200ms);
        auto t0 = sampleThreads();
        double c0 = cpuSeconds();
        auto w0 = std::chrono::steady_clock::now();
        loop.runFor(2000ms);
        double pausedWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        double pausedCpu = (cpuSeconds() - c0) / pausedWall;
        std::string pausedThreads = threadReport(t0, sampleThreads(), pausedWall);
        std::printf("{\"command\":\"play\",\"file\":\"%s\",\"failed\":%s,\"only_audio\":%s,\"time_to_first_frame_ms\":%.1f,"
                    "\"frames_shown\":%lld,\"frames_dropped\":%lld,\"av_error_mean_ms\":%.1f,\"av_error_max_ms\":%.1f,"
                    "\"av_error_min_ms\":%.1f,\"av_error_max_pos_ms\":%.1f,\"audio_clock\":%s,"
                    "\"steady_shown_from\":%lld,\"steady_av_error_mean_ms\":%.1f,\"steady_av_error_min_ms\":%.1f,"
                    "\"steady_av_error_max_pos_ms\":%.1f,\"steady_av_error_samples\":%lld,\"start_av_error_mean_ms\":%.1f,"
                    "\"start_av_error_min_ms\":%.1f,\"start_av_error_max_pos_ms\":%.1f,\"start_av_error_samples\":%lld,"
                    "\"first_pts\":%lld,\"sound_start_pts\":%lld,\"paused_cpu_percent\":%.2f,\"paused_threads\":%s}\n",
                    file.c_str(), handler->failed ? "true" : "false", handler->onlyAudio ? "true" : "false", ttff,
                    (long long)s2.framesShown,
                    (long long)s2.framesDropped, s2.avErrorMeanMs, s2.avErrorMaxMs, s2.avErrorMinMs, s2.avErrorMaxPosMs,
                    s2.audioClock ? "true" : "false", (long long)warm.framesShown, s2.steadyAvErrorMeanMs, s2.steadyAvErrorMinMs, s2.steadyAvErrorMaxPosMs,
                    (long long)s2.steadyAvErrorSamples, s2.startAvErrorMeanMs, s2.startAvErrorMinMs, s2.startAvErrorMaxPosMs,
                    (long long)s2.startAvErrorSamples, (long long)s2.landedPts, (long long)s2.soundStartPts, pausedCpu * 100,
                    pausedThreads.c_str());
        rc = handler->failed ? 1 : 0;
    } else if (command == "seek") {
        loop.runUntil(firstFrame, 30000ms);
        loop.runFor(300ms);
        // The seek's own log lines go to a private file as well, for the stages.
        char logDir[] = "/tmp/corvex-bench-XXXXXX";
        const bool haveLogDir = mkdtemp(logDir) != nullptr;
        auto logger = haveLogDir ? std::make_unique<AppleLogger>(std::string(logDir) + "/seek.log", 1 << 24) : nullptr;
        engine->seek(to, accurate);
        bool ok = loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        auto s = engine->playbackStats();
        const std::string stages = logger ? seekStagesJson(logger->currentPath()) : "null";
        logger.reset();
        if (haveLogDir)
            std::filesystem::remove_all(logDir);
        double ms = ok && s.seekFrameShownAt ? (s.seekFrameShownAt - s.lastSeekCalledAt) / 1e6 : -1;
        double readyMs = ok && s.seekFrameReadyAt ? (s.seekFrameReadyAt - s.lastSeekCalledAt) / 1e6 : -1;
        // Then 1.5 s of play from there: where the sound started, and the A/V error of its first second.
        loop.runFor(1500ms);
        auto p = engine->playbackStats();
        std::printf("{\"command\":\"seek\",\"file\":\"%s\",\"to\":%lld,\"accurate\":%s,\"seek_to_first_frame_ms\":%.1f,"
                    "\"seek_to_frame_ready_ms\":%.1f,\"landed_pts\":%lld,\"sound_start_pts\":%lld,\"frames_dropped_after\":%lld,"
                    "\"start_av_error_mean_ms\":%.1f,\"start_av_error_min_ms\":%.1f,\"start_av_error_max_pos_ms\":%.1f,"
                    "\"stages\":%s}\n",
                    file.c_str(), (long long)to, accurate ? "true" : "false", ms, readyMs, (long long)p.landedPts,
                    (long long)p.soundStartPts, (long long)(p.framesDropped - s.framesDropped), p.startAvErrorMeanMs,
                    p.startAvErrorMinMs, p.startAvErrorMaxPosMs, stages.c_str());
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
    } else if (command == "sync") {
        // Play; with --to, seek there (accurately) after 1.5 s and measure the flashes after it apart.
        auto steadyNow = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
        loop.runUntil(firstFrame, 30000ms);
        int64_t seekNs = INT64_MAX;
        bool seeked = false;
        if (to > 0) {
            loop.runUntil([&] { return handler->ended || handler->failed; }, 1500ms);
            seekNs = steadyNow();
            engine->seek(to, true);
            seeked = loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        }
        loop.runUntil([&] { return handler->ended || handler->failed; },
                      std::chrono::milliseconds(int64_t(std::max(0.0, seconds) * 1000)));
        engine->pausePlay(true);
        loop.runFor(100ms);
        setSoundTap(nullptr);
        view->setPaintObserver(nullptr);
        const std::vector<int64_t> heard = beeps.onsets();
        const std::vector<double> before = pairFlashes(flashes, heard, 0, seekNs);
        const std::vector<double> after = pairFlashes(flashes, heard, seekNs, INT64_MAX);
        const char* driver = SDL_GetCurrentAudioDriver();
        std::printf("{\"command\":\"sync\",\"file\":\"%s\",\"failed\":%s,\"audio_driver\":\"%s\",\"flashes\":%zu,"
                    "\"beeps\":%zu,%s",
                    file.c_str(), handler->failed ? "true" : "false", driver ? driver : "", flashes.size(), heard.size(),
                    offsetsJson("offsets", before).c_str());
        if (to > 0)
            std::printf(",\"to\":%lld,\"seeked\":%s,%s", (long long)to, seeked ? "true" : "false",
                        offsetsJson("after_seek_offsets", after).c_str());
        std::printf("}\n");
        rc = handler->failed || before.empty() || (to > 0 && after.empty()) ? 1 : 0;
    } else if (command == "picture") {
        loop.runUntil(firstFrame, 30000ms);
        engine->pausePlay(true);
        engine->seek(to, true);
        bool ok = loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        loop.runFor(50ms);
        const auto t0 = std::chrono::steady_clock::now();
        if (ok && !out.empty())
            engine->takePicture(out);
        bool answered = ok && !out.empty() && loop.runUntil([&] { return handler->pictures > 0; }, 30000ms);
        double pictureSeconds = wallSeconds(t0);
        long long size = fileSize(out);
        std::printf("{\"command\":\"picture\",\"file\":\"%s\",\"at\":%lld,\"frame_pts\":%lld,\"out\":\"%s\",\"saved\":%s,"
                    "\"bytes\":%lld,\"picture_seconds\":%.4f,\"seconds\":%.3f}\n",
                    file.c_str(), (long long)to, (long long)engine->playbackStats().lastShownPts, out.c_str(),
                    answered && size > 0 ? "true" : "false", size, pictureSeconds, wallSeconds(runStart));
        rc = answered && size > 0 ? 0 : 1;
    } else if (command == "gif") {
        loop.runUntil(firstFrame, 30000ms);
        if (to > 0) {
            engine->seek(to, true);
            loop.runUntil([&] { return engine->playbackStats().seekFrameShownAt != 0 || handler->failed; }, 30000ms);
        }
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        engine->startRecordGIF(out, 100, height);
        loop.runFor(std::chrono::milliseconds(int64_t(seconds * 1000)));
        // The recorder's own thread, sampled just before it ends: the part of the CPU that is the GIF's.
        double gifCpu = 0;
        for (const auto& [tid, t] : sampleThreads())
            if (t.name == "cx-gif")
                gifCpu += t.cpuNs / 1e9;
        engine->stopRecordGIF();
        const double recordSeconds = wallSeconds(t0), recordCpu = cpuSeconds() - c0;
        long long size = fileSize(out);
        std::printf("{\"command\":\"gif\",\"file\":\"%s\",\"from\":%lld,\"record_seconds\":%.3f,\"height\":%d,\"out\":\"%s\","
                    "\"saved\":%s,\"bytes\":%lld,\"cpu_seconds\":%.3f,\"gif_thread_cpu_seconds\":%.3f,\"seconds\":%.3f}\n",
                    file.c_str(), (long long)to, recordSeconds, height, out.c_str(), size > 0 ? "true" : "false", size,
                    recordCpu, gifCpu, wallSeconds(runStart));
        rc = size > 0 ? 0 : 1;
    } else if (command == "thumbnails") {
        loop.runUntil([&] { return engine->getVideoTimeLength() > 0 || handler->failed; }, 30000ms);
        std::string times = "[";
        int answered = 0, rightHeight = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count && !handler->failed; ++i) {
            const size_t before = handler->thumbnails.size();
            const auto r0 = std::chrono::steady_clock::now();
            engine->requestVideoThumbnail(height, int32_t((i * 2 + 1) * 1000LL / (count * 2)), 1, 1);
            if (!loop.runUntil([&] { return handler->thumbnails.size() > before; }, 10000ms))
                break;
            ++answered;
            const CXImagePtr& image = handler->thumbnails.back().first;
            if (image && image->height == height)
                ++rightHeight;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.1f", i ? "," : "", wallSeconds(r0) * 1000);
            times += buf;
        }
        const double all = wallSeconds(t0);
        std::printf("{\"command\":\"thumbnails\",\"file\":\"%s\",\"count\":%d,\"answered\":%d,\"height\":%d,"
                    "\"at_height\":%d,\"thumbnails_seconds\":%.3f,\"answer_ms\":%s],\"seconds\":%.3f}\n",
                    file.c_str(), count, answered, height, rightHeight, all, times.c_str(), wallSeconds(runStart));
        rc = answered == count ? 0 : 1;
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
