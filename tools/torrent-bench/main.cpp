// Time to the first frame of a torrent's movie played while it downloads, against the time the same
// file takes to download in full, both from the moment the torrent is added.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Corvex/AppleCorvex.h"
#include "Corvex/AppleQuillet.h"
#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXRunLoop.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TorrentSeeder.h"

using namespace Corvex;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Handler : CorvexEventDelegator {
    bool failed = false, ended = false;
    std::atomic<int64_t> headerAt{0};
    void onVideoHeader(const std::optional<CXVideoHeader>&) override
    {
        if (!headerAt)
            headerAt = Clock::now().time_since_epoch().count();
    }
    void onPlayFailed() override { failed = true; }
    void onPlayingEnded() override { ended = true; }
};

struct States : BTAlertDelegator {
    std::mutex mutex;
    std::condition_variable changed;
    bool complete = false;
    int64_t wanted = 0;
    void onAlert(int32_t, std::shared_ptr<BTAlertObject> alert) override
    {
        auto s = std::dynamic_pointer_cast<BTTorrentStateAlert>(alert);
        if (!s)
            return;
        std::lock_guard lock(mutex);
        if (s->state == 5 && s->totalWantedSize == wanted && s->totalWantedDown == wanted)
            complete = true;
        changed.notify_all();
    }
};

std::shared_ptr<AppleQuillet> startEngine(const std::string& folder, const std::string& peer,
                                          std::shared_ptr<BTAlertDelegator> delegator, int tickMs)
{
    QuilletSettings settings;
    settings.listenInterfaces = "127.0.0.1:0";
    settings.enableDht = settings.enableLsd = settings.enableUpnp = settings.enableNatpmp = false;
    settings.enableUtp = false;
    settings.staticPeers = {peer};
    settings.allowLocalPeers = true;
    settings.tickIntervalMs = tickMs;
    settings.minReconnectSeconds = 1;
    auto quillet = std::make_shared<AppleQuillet>();
    quillet->setSettings(settings);
    quillet->setResumePath(folder + "/resume");
    quillet->setDid("bench", 1);
    if (delegator)
        quillet->setDelegator(delegator);
    quillet->start();
    return quillet;
}

void selectMovie(AppleQuillet& quillet, const std::string& hash)
{
    BTFileDownloadType movie;
    movie.setFileindex(0);
    movie.setDownloadtype(4);
    quillet.setFiledownloadType(hash, {movie});
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    double rateMib = 4;
    int seconds = 64;
    int tickMs = 100;
    int engineTickMs = 100;
    bool stages = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rate-mib" && i + 1 < argc)
            rateMib = std::atof(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(2, std::atoi(argv[++i]));
        else if (a == "--seeder-tick-ms" && i + 1 < argc)
            tickMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--engine-tick-ms" && i + 1 < argc)
            engineTickMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--stages")
            stages = true;
        else {
            std::fprintf(stderr, "usage: torrent-bench [--runs N] [--rate-mib MiB/s] [--seconds S] [--seeder-tick-ms MS] [--engine-tick-ms MS] [--stages]\n");
            return 2;
        }
    }
    std::string why;
    if (!zqtest::enterPrivateNetNamespace(&why)) {
        std::printf("{\"error\":\"no private network namespace: %s\"}\n", why.c_str());
        return 1;
    }
    zqtest::TempDir tmp;
    const std::string moviePath = tmp.str() + "/movie.mp4";
    const std::string make = "ffmpeg -v error -y -f lavfi -i 'testsrc2=size=1280x720:rate=25,noise=alls=30:allf=t' "
                             "-f lavfi -i 'sine=frequency=440:sample_rate=48000' -t " + std::to_string(seconds) +
                             " -c:v libx264 -preset ultrafast -g 50 -b:v 30M -minrate 30M -maxrate 30M -bufsize 8M "
                             "-c:a aac -b:a 128k '" + moviePath + "'";
    if (std::system(make.c_str()) != 0) {
        std::printf("{\"error\":\"ffmpeg could not make the movie\"}\n");
        return 1;
    }
    const std::vector<zqtest::TorrentEntry> entries{{{"movie.mp4"}, zqtest::TempDir::read(moviePath), {}},
                                                    {{"readme.txt"}, "a torrent of two files", {}}};
    std::filesystem::remove(moviePath);
    const int64_t movieBytes = static_cast<int64_t>(entries[0].contents.size());
    const auto torrent = zqtest::writeTorrentFile(tmp.str() + "/movie.torrent", "movie", entries, 256 * 1024);
    zqtest::TorrentSeeder seeder;
    if (!seeder.seed(torrent, entries, tmp.str() + "/seed")) {
        std::printf("{\"error\":\"the seeder did not start\"}\n");
        return 1;
    }
    seeder.setUploadRateLimit(static_cast<int>(rateMib * 1024 * 1024));
    seeder.setTickInterval(tickMs);

    CXRunLoop loop;
    loop.install();
    auto view = CXHeadlessRenderView::create(1280, 720, &loop);
    if (!view) {
        std::printf("{\"error\":\"no headless EGL context\"}\n");
        return 1;
    }
    std::vector<double> firstFrames, downloads;
    for (int run = 0; run < runs; ++run) {
        double firstFrame = -1, download = -1;
        {
            const std::string folder = tmp.str() + "/stream" + std::to_string(run);
            auto quillet = startEngine(folder, seeder.endpoint(), nullptr, engineTickMs);
            auto engine = AppleCorvex::create();
            auto handler = std::make_shared<Handler>();
            engine->setEventHandler(handler);
            engine->setQuillet(quillet);
            const auto t0 = Clock::now();
            const auto hash = quillet->addTorrent(torrent.path, folder + "/save");
            if (hash) {
                selectMovie(*quillet, *hash);
                engine->play("torrent://" + *hash + "/0", view);
                // With --stages, a probe stream of the same file watches when its head and tail arrive
                // (it asks for the same pieces first as the playback's own stream does).
                std::unique_ptr<QuilletFileStream> probe = stages ? quillet->openFileStream(*hash, 0) : nullptr;
                std::atomic<double> headMs{-1}, tailMs{-1};
                std::atomic<bool> watching{probe != nullptr};
                std::thread watcher([&] {
                    while (watching) {
                        if (headMs < 0 && probe->have(0, 1))
                            headMs = ms(Clock::now() - t0);
                        if (tailMs < 0 && probe->have(probe->size() - 1, 1))
                            tailMs = ms(Clock::now() - t0);
                        std::this_thread::sleep_for(2ms);
                    }
                });
                loop.runUntil([&] { return engine->playbackStats().firstFrameShownAt != 0 || handler->failed; }, 60000ms);
                watching = false;
                watcher.join();
                const auto s = engine->playbackStats();
                const int64_t t0ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
                if (s.firstFrameShownAt)
                    firstFrame = (s.firstFrameShownAt - t0ns) / 1e6;
                if (stages) {
                    const double playMs = s.playCalledAt ? (s.playCalledAt - t0ns) / 1e6 : -1;
                    const double headerMs = handler->headerAt ? (handler->headerAt - t0ns) / 1e6 : -1;
                    std::printf("{\"run\":%d,\"stages_ms\":{\"play\":%.0f,\"first_head_piece\":%.0f,\"last_tail_piece\":%.0f,"
                                "\"opened\":%.0f,\"first_frame\":%.0f}}\n",
                                run, playMs, headMs.load(), tailMs.load(), headerMs, firstFrame);
                }
                probe.reset();
            }
            engine->stop();
            engine.reset();
            AppleCorvex::waitForReleases(20000);
            loop.runFor(50ms);
            quillet->stop();
        }
        {
            const std::string folder = tmp.str() + "/download" + std::to_string(run);
            auto states = std::make_shared<States>();
            states->wanted = movieBytes;
            auto quillet = startEngine(folder, seeder.endpoint(), states, engineTickMs);
            const auto t0 = Clock::now();
            const auto hash = quillet->addTorrent(torrent.path, folder + "/save");
            if (hash) {
                selectMovie(*quillet, *hash);
                std::unique_lock lock(states->mutex);
                const auto giveUp = t0 + 600s;
                while (!states->complete && Clock::now() < giveUp) {
                    lock.unlock();
                    quillet->queryTorrentState(*hash);
                    lock.lock();
                    states->changed.wait_for(lock, 100ms);
                }
                if (states->complete)
                    download = ms(Clock::now() - t0);
            }
            quillet->stop();
        }
        std::printf("{\"run\":%d,\"first_frame_ms\":%.0f,\"full_download_ms\":%.0f}\n", run, firstFrame, download);
        std::fflush(stdout);
        firstFrames.push_back(firstFrame);
        downloads.push_back(download);
    }
    const double f = median(firstFrames), d = median(downloads);
    std::printf("{\"movie_bytes\":%lld,\"seed_rate_mib\":%.1f,\"median_first_frame_ms\":%.0f,\"median_full_download_ms\":%.0f,"
                "\"first_frame_to_download_ratio\":%.4f}\n",
                static_cast<long long>(movieBytes), rateMib, f, d, d > 0 ? f / d : -1.0);
    return 0;
}
