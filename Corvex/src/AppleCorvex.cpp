// AppleCorvex: settings, the current session and the hand-over of callbacks to the main queue.
#include "Corvex/AppleCorvex.h"

#include <algorithm>
#include <mutex>

#include "Corvex/AppleLogger.h"
#include "Corvex/AppleQuillet.h"
#include "Corvex/CXMainQueue.h"
#include "EngineCapture.h"
#include "EngineThreads.h"
#include "ModuleLoader.h"
#include "Corvex/CXDMRHost.h"
#include "Session.h"
#include "SubtitleTracks.h"
#include "Thumbnailer.h"

namespace Corvex {

class AppleCorvex::Engine : public std::enable_shared_from_this<AppleCorvex::Engine> {
public:
    std::mutex mutex;
    std::weak_ptr<CorvexEventDelegator> handler;
    SessionSettings settings;
    std::shared_ptr<Session> session;
    std::shared_ptr<VideoPresenter> presenter;
    std::shared_ptr<AppleQuillet> quillet;
    // The renderer role while it runs on this engine.
    std::shared_ptr<CXDMRHost> dmrHost;
    std::shared_ptr<EngineCapture> capture;
    // The subtitles of the medium that plays; the style set on them stays across media.
    const std::shared_ptr<SubtitleTracks> subtitles = std::make_shared<SubtitleTracks>();
    std::string mediaPath;
    CXPlaybackStats lastStats;

    // Shows a subtitle change at once, also on a paused picture.
    void redrawSubtitles()
    {
        std::shared_ptr<VideoPresenter> p;
        {
            std::lock_guard<std::mutex> lock(mutex);
            p = presenter;
        }
        if (p && p->view())
            p->view()->requestRedraw();
    }

    void loadSubtitle(const std::string& path, bool changeSub)
    {
        std::string error;
        const bool ok = subtitles->loadFile(path, changeSub, error);
        if (!ok)
            corvexLog("AppleCorvex, subtitle %s not loaded: %s", path.c_str(), error.c_str());
        else
            redrawSubtitles();
        // A loaded file is titled by its path.
        deliverAlways([ok, path](CorvexEventDelegator& h) { h.onLoadSubtitle(ok, path, ok ? path : std::string()); });
    }

    std::shared_ptr<Session> current()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return session;
    }

    // Runs a callback on the main queue if its session is still the current one when it runs.
    void deliver(std::shared_ptr<Session> from, std::function<void(CorvexEventDelegator&)> call)
    {
        std::weak_ptr<Engine> weakEngine = weak_from_this();
        std::weak_ptr<Session> weakSession = from;
        postToMainQueue([weakEngine, weakSession, call = std::move(call)] {
            auto engine = weakEngine.lock();
            auto source = weakSession.lock();
            if (!engine || !source)
                return;
            std::shared_ptr<CorvexEventDelegator> target;
            {
                std::lock_guard<std::mutex> lock(engine->mutex);
                if (engine->session != source)
                    return;
                target = engine->handler.lock();
            }
            // No lock is held here: the handler may call play or stop on this engine.
            if (target)
                call(*target);
        });
    }

    // Runs a callback on the main queue whatever plays by then (answers to requests).
    void deliverAlways(std::function<void(CorvexEventDelegator&)> call)
    {
        std::weak_ptr<Engine> weakEngine = weak_from_this();
        postToMainQueue([weakEngine, call = std::move(call)] {
            auto engine = weakEngine.lock();
            if (!engine)
                return;
            std::shared_ptr<CorvexEventDelegator> target;
            {
                std::lock_guard<std::mutex> lock(engine->mutex);
                target = engine->handler.lock();
            }
            if (target)
                call(*target);
        });
    }

    void failSoon(const std::shared_ptr<Session>& s)
    {
        deliver(s, [](CorvexEventDelegator& h) { h.onPlayFailed(); });
    }

    void stop()
    {
        std::shared_ptr<Session> old;
        {
            std::lock_guard<std::mutex> lock(mutex);
            old = std::move(session);
            session.reset();
        }
        if (old) {
            lastStats = old->stats();
            old->shutdown();
        }
        if (capture)
            capture->sessionStopped();
        subtitles->close();
    }

    // Made on first use: it needs this engine's weak self for its answers.
    EngineCapture& captures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!capture) {
            std::weak_ptr<Engine> weak = weak_from_this();
            capture = std::make_shared<EngineCapture>(
                [weak](std::function<void(CorvexEventDelegator&)> call) {
                    if (auto e = weak.lock())
                        e->deliverAlways(std::move(call));
                },
                [weak](std::shared_ptr<Session> s, std::function<void(CorvexEventDelegator&)> call) {
                    if (auto e = weak.lock())
                        e->deliver(std::move(s), std::move(call));
                });
        }
        return *capture;
    }
};

namespace {
std::mutex g_factoryMutex;
AppleCorvex::Factory g_factory;
}  // namespace

std::shared_ptr<AppleCorvex> AppleCorvex::create()
{
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory() : std::make_shared<AppleCorvex>();
}

void AppleCorvex::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

AppleCorvex::AppleCorvex() : m_engine(std::make_shared<Engine>())
{
    std::weak_ptr<Engine> weak = m_engine;
    m_engine->subtitles->setChangedCallback([weak] {
        if (auto e = weak.lock())
            e->redrawSubtitles();
    });
}
AppleCorvex::AppleCorvex(NoEngine) {}

AppleCorvex::~AppleCorvex()
{
    if (m_engine) {
        m_engine->stop();
        m_engine->capture.reset();
        if (m_engine->presenter)
            m_engine->presenter->shutdown();
    }
}

void AppleCorvex::setEventHandler(std::weak_ptr<CorvexEventDelegator> handler)
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    m_engine->handler = std::move(handler);
}

void AppleCorvex::setHardwareDecode(bool on)
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    m_engine->settings.hardwareDecode = on;
}

void AppleCorvex::setEnableZeroCopy(bool on)
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    m_engine->settings.zeroCopy = on;
}

void AppleCorvex::setDecodingThreads(int32_t threads)
{
    // 0 leaves it to the engine; beyond this many frame threads only add memory.
    threads = std::clamp<int32_t>(threads, 0, kMaxDecodingThreads);
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->settings.decodingThreads = threads;
        s = m_engine->session;
    }
    if (s && threads > 0)
        s->setOption(zq::md::MDO_MAX_VIDEO_DECODE_THREAD_NUM, threads);
}

void AppleCorvex::play(const std::string& pathOrUrl, std::shared_ptr<CXRenderView> renderView)
{
    m_engine->stop();
    corvexLog("AppleCorvex, play %s", pathOrUrl.c_str());

    std::shared_ptr<VideoPresenter> presenter;
    SessionSettings settings;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        if (!m_engine->presenter || m_engine->presenter->view() != renderView) {
            if (m_engine->presenter)
                m_engine->presenter->shutdown();
            m_engine->presenter = renderView ? std::make_shared<VideoPresenter>(renderView) : nullptr;
            if (m_engine->presenter)
                m_engine->presenter->attach();
        } else {
            m_engine->presenter->clearPicture();
        }
        presenter = m_engine->presenter;
        m_engine->mediaPath = pathOrUrl;
        // Sound delay and channel choice belong to one medium: every open starts from none and
        // both channels (picture options, volume and speed stay with the engine object).
        m_engine->settings.audioDelay = 0;
        m_engine->settings.channelLayout = 4;
        settings = m_engine->settings;
    }
    std::weak_ptr<Engine> weak = m_engine;
    auto session = std::make_shared<Session>(pathOrUrl, presenter, settings,
                                             [weak](std::shared_ptr<Session> s, std::function<void(CorvexEventDelegator&)> c) {
                                                 if (auto e = weak.lock())
                                                     e->deliver(std::move(s), std::move(c));
                                             });
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->session = session;
        session->setTorrentStreams(m_engine->quillet);
    }
    m_engine->captures().attach(presenter);
    m_engine->captures().sessionStarting(session);
    m_engine->subtitles->open(pathOrUrl);
    if (presenter)
        presenter->setSubtitles(m_engine->subtitles);
    const Modules& mods = modules();
    zq::md::IOrvaneEx* decoder = mods.createOrvane ? mods.createOrvane() : nullptr;
    if (!decoder) {
        corvexLog("AppleCorvex, no decoder module (%s)", mods.orvaneError.c_str());
        m_engine->failSoon(session);
        return;
    }
    if (!session->start(decoder))
        m_engine->failSoon(session);
}

void AppleCorvex::stop()
{
    corvexLog("AppleCorvex, stop");
    m_engine->stop();
}

void AppleCorvex::pausePlay(bool pause)
{
    if (auto s = m_engine->current())
        s->setPaused(pause);
}

void AppleCorvex::seek(int64_t ms, bool accurate)
{
    corvexLog("AppleCorvex, seek %lld accurate:%d", (long long)ms, accurate ? 1 : 0);
    if (auto s = m_engine->current())
        s->seek(ms, accurate);
}

int64_t AppleCorvex::getVideoTimeLength()
{
    auto s = m_engine->current();
    return s ? s->durationMs() : 0;
}

int32_t AppleCorvex::volume()
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    return m_engine->settings.volume;
}

void AppleCorvex::setVolume(int32_t volume)
{
    volume = std::clamp<int32_t>(volume, 0, 200);
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->settings.volume = volume;
        s = m_engine->session;
    }
    if (s)
        s->setVolume(volume);
}

void AppleCorvex::setPlaySpeed(float speed)
{
    if (!(speed > 0.f))
        return;
    std::shared_ptr<Session> s;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->settings.speed = speed;
        s = m_engine->session;
    }
    corvexLog("AppleCorvex, speed %.2f", speed);
    if (s)
        s->setSpeed(speed);
}

float AppleCorvex::playSpeed()
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    return m_engine->settings.speed;
}

void AppleCorvex::resize(int32_t width, int32_t height)
{
    // The drawable size is read from the render view at every paint; nothing is kept here.
    (void)width;
    (void)height;
}

void AppleCorvex::loadSubtitleFromFile(const std::string& path, bool changeSub)
{
    corvexLog("AppleCorvex, load subtitle %s", path.c_str());
    m_engine->loadSubtitle(path, changeSub);
}

void AppleCorvex::loadMultSubtitleFile(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        corvexLog("AppleCorvex, load subtitle %s", path.c_str());
        m_engine->loadSubtitle(path, false);
    }
}

void AppleCorvex::downloadSubtitle(const std::string& directory)
{
    // No subtitle service is reachable from here: the search ends at once with nothing found.
    corvexLog("AppleCorvex, subtitle search into %s: no subtitle service", directory.c_str());
    std::string media;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        media = m_engine->mediaPath;
    }
    m_engine->deliverAlways([media](CorvexEventDelegator& h) { h.didDownloadSubtitle(media, {}); });
}

std::vector<std::string> AppleCorvex::getSubtitleList(int32_t& index, int32_t& secondindex)
{
    return m_engine->subtitles->titles(index, secondindex);
}

void AppleCorvex::switchSubtitleTrack(int32_t index, bool forSecondSubtitle)
{
    if (!m_engine->subtitles->select(index, forSecondSubtitle)) {
        corvexLog("AppleCorvex, subtitle track %d does not exist; the selection stays", index);
        return;
    }
    corvexLog("AppleCorvex, %s subtitle track %d", forSecondSubtitle ? "second" : "first", index);
    m_engine->redrawSubtitles();
}

void AppleCorvex::setSubtitleDelay(int32_t ms)
{
    corvexLog("AppleCorvex, subtitle delay %d ms", ms);
    m_engine->subtitles->setDelay(ms);
    m_engine->redrawSubtitles();
}

void AppleCorvex::setSubtitleProperty(const CXSubtitleProperty& property, uint32_t setmask)
{
    m_engine->subtitles->setStyle(property, setmask);
    m_engine->redrawSubtitles();
}

void AppleCorvex::setSubtitleMargins(int32_t bottom, int32_t right)
{
    if (m_engine && m_engine->subtitles->setMargins(bottom, right))
        m_engine->redrawSubtitles();
}

void AppleCorvex::switchAudioTrack(int32_t streamIdx, const std::string& externalAudioFile)
{
    if (!externalAudioFile.empty())
        corvexLog("AppleCorvex, external audio files not available: %s", externalAudioFile.c_str());
    if (auto s = m_engine->current())
        s->setOption(zq::md::MDO_SELECT_AUDIO_TRACK, streamIdx);
}

void AppleCorvex::setAudioDelay(int32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->settings.audioDelay = ms;
    }
    if (auto s = m_engine->current())
        s->setAudioDelay(ms);
}

void AppleCorvex::setAudioChannelLayout(int32_t layout)
{
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        m_engine->settings.channelLayout = layout;
    }
    // The decoder's layouts: 1 left only, 2 right only, 3 stereo.
    if (auto s = m_engine->current())
        s->setOption(zq::md::MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT, layout == 1 || layout == 2 ? layout : 3);
}

void AppleCorvex::takePicture(const std::string& path) { m_engine->captures().takePicture(path); }
void AppleCorvex::startRecordGIF(const std::string& path, int32_t timeInterval, int32_t imageHeight)
{
    m_engine->captures().startRecordGIF(path, timeInterval, imageHeight);
}
void AppleCorvex::stopRecordGIF() { m_engine->captures().stopRecordGIF(); }
void AppleCorvex::requestVideoThumbnail(int32_t height, int32_t position, int32_t bizType, int32_t queue)
{
    m_engine->captures().requestVideoThumbnail(height, position, bizType, queue);
}

void AppleCorvex::requestPlaylistThumbnail(const std::string& path, int32_t miniseconds)
{
    std::weak_ptr<Engine> weak = m_engine;
    std::shared_ptr<QuilletStreams> streams;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        streams = m_engine->quillet;
    }
    requestThumbnail(path, miniseconds, [weak, path](int64_t duration, CXImagePtr image) {
        if (auto engine = weak.lock())
            engine->deliverAlways([path, duration, image](CorvexEventDelegator& h) {
                h.didRequestPlaylistThumbnail(path, duration, image);
            });
    }, std::move(streams));
}

void AppleCorvex::setQuillet(std::shared_ptr<AppleQuillet> quillet)
{
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    m_engine->quillet = std::move(quillet);
    corvexLog("AppleCorvex, setQuillet: torrent streams open from the next play");
}

void AppleCorvex::startDMR(const std::string& name, const std::string& dmruuid)
{
    std::weak_ptr<CorvexEventDelegator> handler;
    std::shared_ptr<CXDMRHost> host;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        if (!m_engine->dmrHost)
            m_engine->dmrHost = CXDMRHost::make();
        host = m_engine->dmrHost;
        handler = m_engine->handler;
    }
    if (!host) {
        corvexLog("AppleCorvex, startDMR not available: %s %s", name.c_str(), dmruuid.c_str());
        return;
    }
    host->start(name, dmruuid, weak_from_this(), handler);
}
void AppleCorvex::stopDMR()
{
    std::shared_ptr<CXDMRHost> host;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        host = std::move(m_engine->dmrHost);
    }
    if (host)
        host->stop();
}
void AppleCorvex::setDMRStoped()
{
    std::shared_ptr<CXDMRHost> host;
    {
        std::lock_guard<std::mutex> lock(m_engine->mutex);
        host = m_engine->dmrHost;
    }
    if (host)
        host->mediumStopped();
}

void AppleCorvex::setEnableHDR(bool on) { m_engine->captures().setEnableHDR(on); }
void AppleCorvex::enableFrameInterpolation(bool on, int32_t fps) { m_engine->captures().enableFrameInterpolation(on, fps); }
void AppleCorvex::hue(int32_t h, int32_t s, int32_t v) { m_engine->captures().hue(h, s, v); }
void AppleCorvex::displayAspect(int32_t n, int32_t d) { m_engine->captures().displayAspect(n, d); }
void AppleCorvex::rotate(int32_t degrees, int32_t axis) { m_engine->captures().rotate(degrees, axis); }

int64_t AppleCorvex::interpolatedPictures() { return m_engine ? m_engine->captures().blendedDraws() : 0; }

CXPlaybackStats AppleCorvex::playbackStats()
{
    auto s = m_engine->current();
    CXPlaybackStats stats = s ? s->stats() : m_engine->lastStats;
    stats.subtitlesOnScreen = m_engine->subtitles->subtitlesOnScreen();
    return stats;
}

int64_t AppleCorvex::currentPosition()
{
    auto s = m_engine->current();
    return s ? s->position() : 0;
}

bool AppleCorvex::waitForReleases(int timeoutMs) { return Session::waitForReleases(timeoutMs); }

void AppleCorvex::preloadModules()
{
    static std::once_flag once;
    std::call_once(once, [] { runEngineThread("CorvexModules", [] { modules(); }); });
}

}  // namespace Corvex
