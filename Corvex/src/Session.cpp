#include "Session.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <vector>

#include "Corvex/AppleLogger.h"
#include "EngineThreads.h"

namespace Corvex {
using namespace zq::md;

namespace {

// Names the calling thread, so that profilers and per-thread figures can tell ours apart.
void nameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class T>
T readAt(const uint8_t* data, int size, int offset, T fallback = T{})
{
    if (!data || offset < 0 || offset + int(sizeof(T)) > size)
        return fallback;
    T v;
    std::memcpy(&v, data + offset, sizeof(T));
    return v;
}

// UTF-32 text of a fixed field, at most `chars` characters, to UTF-8.
std::string wideField(const uint8_t* data, int size, int offset, int chars)
{
    std::string out;
    for (int i = 0; i < chars; ++i) {
        uint32_t c = readAt<uint32_t>(data, size, offset + i * 4);
        if (!c)
            break;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

CXAudioTrack parseTrack(const uint8_t* d, int size, int base)
{
    CXAudioTrack t;
    t.streamIdx = readAt<int32_t>(d, size, base + 0, -1);
    t.codecId = readAt<int32_t>(d, size, base + 4);
    t.sampleRate = readAt<int32_t>(d, size, base + 8);
    t.channels = readAt<int32_t>(d, size, base + 12);
    t.bitRate = readAt<int32_t>(d, size, base + 16);
    t.title = wideField(d, size, base + 20, 255);
    t.language = wideField(d, size, base + 1040, 255);
    t.channelLayout = readAt<int32_t>(d, size, base + 2060);
    return t;
}

constexpr int kTrackListHeader = 1024 + 4 + 4;
constexpr int kTrackBytes = 2064;
// A frame later than this is dropped, unless nothing has been shown for a while.
constexpr int64_t kLateMs = 40;
constexpr int64_t kKeepAliveNs = 250'000'000;
constexpr int64_t kProgressNs = 250'000'000;
constexpr int64_t kAudioAheadMs = 120;
// The A/V error counts as steady this long after the picture (re)starts: first frame, seek, resume.
constexpr int64_t kSettleNs = 1'000'000'000;
// Sound waits at most this long for the first picture, in case none ever comes.
constexpr int64_t kSoundHoldNs = 2'000'000'000;
// Sound heard this long without one picture of the video stream: its picture cannot be decoded.
constexpr int64_t kNoPictureNoticeMs = 5000;
// A first sample later than the picture by more than this is preceded by silence, so the clock starts with it.
constexpr int64_t kSoundGapMs = 20;
constexpr int64_t kMaxSoundGapMs = 2000;
// The clock and the sound wait this long at most for the first picture to be drawn in a hidden view,
// which may never paint; a shown view is waited for until it draws, but a host that stopped painting
// (its GL context lost) does not hold playback for ever.
constexpr int64_t kPictureShowWaitNs = 150'000'000;
constexpr int64_t kShownPictureWaitNs = 10'000'000'000;
// The decoder's buffering target, and the one of a torrent stream until its first picture.
constexpr int kBufferingMs = 4000;
constexpr int kTorrentStartBufferingMs = 250;
// Frame threads the decoder may grow to when it falls behind and the preferences leave the count to it.
constexpr unsigned kMaxAutoThreads = 16;

// Decoders being released, so that a host can wait for them before it exits.
std::mutex g_releaseMutex;
std::condition_variable g_releaseCv;
int g_releasing = 0;

}  // namespace

Session::Session(std::string path, std::shared_ptr<VideoPresenter> presenter, const SessionSettings& settings, Deliver deliver)
    : m_path(std::move(path)), m_presenter(std::move(presenter)), m_settings(settings), m_deliver(std::move(deliver))
{
    m_speed = settings.speed;
    m_audio.setVolume(settings.volume);
}

Session::~Session()
{
    // shutdown() joined the threads; the decoder is gone before the last reference drops.
}

bool Session::start(IOrvaneEx* decoder)
{
    m_decoder = decoder;
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_stats.playCalledAt = steadyNs();
    }
    decoder->setHardwareDecode(m_settings.hardwareDecode);
    // 0 lets the decoder size the frame threads to the picture once it knows it: each thread holds a picture.
    const int threads = std::max(m_settings.decodingThreads, 0);
    setOption(MDO_VIDEO_DECODE_THREAD_NUM, threads);
    setOption(MDO_MAX_VIDEO_DECODE_THREAD_NUM, threads > 0 ? std::max(threads, 6) : int(kMaxAutoThreads));
    if (m_settings.zeroCopy)
        corvexLog("Session, zero-copy frames are not available with this output; decoding into ordinary frames");
    if (m_settings.channelLayout == 1 || m_settings.channelLayout == 2)
        setOption(MDO_AUDIO_OUTPUT_CHANNEL_LAYOUT, m_settings.channelLayout);
    if (std::fabs(m_speed - 1.0f) > 0.0f)
        decoder->setAudioSpeed(m_speed);
    m_videoThread = std::thread([this] { videoLoop(); });
    m_audioThread = std::thread([this] { audioLoop(); });
    if (m_torrentStreams)
        decoder->setUserPointer(Corvex::kQuilletStreamsKey, static_cast<Corvex::QuilletStreams*>(m_torrentStreams.get()));
    if (m_torrentStreams && m_path.rfind("torrent://", 0) == 0) {
        // A torrent stream starts while its first pieces still come in slowly: the decoder starts
        // over after a quarter second of media rather than its usual seconds, until the first picture.
        decoder->setMaxBufferingTime(kTorrentStartBufferingMs);
        // Its bytes come at the swarm's pace: the stream itself gives up (stopped, removed, no peer), not a timer.
        setOption(MDO_ENABLE_STREAM_OPEN_TIMEOUT, 0);
        m_torrentStart = true;
    }
    if (!decoder->open(m_path.c_str(), &Session::decoderEvent, this)) {
        corvexLog("Session, open refused for %s", m_path.c_str());
        return false;
    }
    corvexLog("Session, opening %s", m_path.c_str());
    return true;
}

void Session::shutdown()
{
    if (m_stopping.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        if (m_stats.framesShown || m_stats.framesDropped)
            corvexLog("Session, pictures shown:%lld dropped:%lld", (long long)m_stats.framesShown,
                      (long long)m_stats.framesDropped);
    }
    // A loop between its check of the flag and its wait holds the mutex: taking it here means the
    // notification cannot fall into that gap (a lost wake-up left the release joining for ever).
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cv.notify_all();
    // A frame being handed over now finishes first; none follows it.
    { std::lock_guard<std::mutex> presenting(m_presentMutex); }
    if (m_presenter)
        m_presenter->clearPending();
    {
        std::lock_guard<std::mutex> lock(g_releaseMutex);
        ++g_releasing;
    }
    // Joining and releasing can block on the decoder's threads: never on the caller's thread.
    auto self = shared_from_this();
    auto release = [self]() mutable {
        if (self->m_videoThread.joinable())
            self->m_videoThread.join();
        if (self->m_audioThread.joinable())
            self->m_audioThread.join();
        self->m_audio.close();
        if (self->m_decoder) {
            self->m_decoder->release();
            self->m_decoder = nullptr;
        }
        corvexLog("Session, released decoder of %s", self->m_path.c_str());
        // The session (and the pictures its presenter still holds) goes before the release counts as
        // done: a host that waits for releases and then exits must not see it destroyed during exit.
        self.reset();
        {
            std::lock_guard<std::mutex> lock(g_releaseMutex);
            --g_releasing;
        }
        g_releaseCv.notify_all();
    };
    // Once the process exits no thread may start: the release then runs here.
    if (!runEngineThread("cx-release", release))
        release();
}

bool Session::waitForReleases(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_releaseMutex);
    return g_releaseCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_releasing == 0; });
}

void Session::post(std::function<void(CorvexEventDelegator&)> call)
{
    if (m_stopping)
        return;
    m_deliver(shared_from_this(), std::move(call));
}

void Session::setOption(OrvaneOptions option, int32_t value)
{
    if (m_decoder)
        m_decoder->setOption(option, &value, sizeof value);
}

void Session::setOptionData(OrvaneOptions option, const void* data, int size)
{
    if (m_decoder)
        m_decoder->setOption(option, const_cast<void*>(data), size);
}

// ---------------------------------------------------------------- clock

void Session::rebaseWallLocked(int64_t mediaMs, int64_t nowNs)
{
    m_wallBaseMedia = mediaMs;
    m_wallBaseNs = nowNs;
    m_frozenMedia = mediaMs;
}

int64_t Session::clockLocked(int64_t nowNs)
{
    if (m_pictureShowPending) {
        if (nowNs - m_pictureShowSinceNs < pictureShowWaitNs())
            return m_pictureShowPts;
        // The picture was not drawn in time (a hidden view): the clock and the sound start without it.
        startPictureClockLocked(nowNs);
    }
    // Until the new place's first picture is taken nothing of it plays: the position is the target.
    if (!m_clockStarted || m_awaitSeekFrame)
        return m_awaitSeekFrame ? m_seekTarget : m_lastClock;
    if (clockHeldForSoundLocked(nowNs))
        return m_lastClock;
    int64_t audioPos = 0;
    if (m_audio.flowing(nowNs) && m_audio.playedPosition(nowNs, audioPos)) {
        // Taking over from the wall clock the sound may lag it by the device's latency, and a change of
        // the audio delay moves it: the position holds until the sound catches up instead of stepping back.
        int64_t c = std::max(audioPos - m_settings.audioDelay, m_lastClock);
        m_lastWasAudio = true;
        m_lastClock = c;
        return c;
    }
    if (m_lastWasAudio) {
        // The sound ran dry: carry on from where it was heard.
        m_lastWasAudio = false;
        rebaseWallLocked(m_lastClock, nowNs);
    }
    int64_t c = m_paused ? m_frozenMedia
                         : m_wallBaseMedia + int64_t(double(nowNs - m_wallBaseNs) / 1e6 * double(m_speed));
    c = std::max(c, m_lastClock);
    m_lastClock = c;
    return c;
}

void Session::startClockOnce(int64_t mediaMs)
{
    if (m_clockStarted)
        return;
    m_clockStarted = true;
    rebaseWallLocked(mediaMs, steadyNs());
}

int64_t Session::position()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::max<int64_t>(0, clockLocked(steadyNs()));
}

void Session::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (paused == m_paused)
            return;
        int64_t now = steadyNs();
        int64_t c = clockLocked(now);
        m_paused = paused;
        if (paused)
            m_frozenMedia = c;
        else
            rebaseWallLocked(m_frozenMedia, now);
    }
    if (!paused) {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        if (m_steadyFromNs)
            m_steadyFromNs = std::max(m_steadyFromNs, steadyNs() + kSettleNs);
    }
    m_audio.setPaused(paused);
    m_cv.notify_all();
}

void Session::setSpeed(float speed)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int64_t now = steadyNs();
        int64_t c = clockLocked(now);
        m_speed = speed;
        rebaseWallLocked(c, now);
        if (m_paused)
            m_frozenMedia = c;
    }
    if (m_decoder)
        m_decoder->setAudioSpeed(speed);
    m_cv.notify_all();
}

void Session::setVolume(int volume) { m_audio.setVolume(volume); }

void Session::setAudioDelay(int32_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.audioDelay = ms;
}

// ---------------------------------------------------------------- decoder events

void Session::decoderEvent(OrvaneEvent event, void* data, int size, void* user)
{
    auto* self = static_cast<Session*>(user);
    if (self->m_eventTap && !self->m_stopping && self->m_eventTap(event, static_cast<const uint8_t*>(data), size))
        return;
    self->onEvent(event, static_cast<const uint8_t*>(data), size);
}

void Session::onEvent(OrvaneEvent event, const uint8_t* data, int size)
{
    if (m_stopping)
        return;
    switch (event) {
    case MDT_OpenResult: {
        int32_t result = readAt<int32_t>(data, size, 0);
        corvexLog("Session, open result:%d for %s", result, m_path.c_str());
        std::unique_lock<std::mutex> lock(m_mutex);
        if (result != OPEN_OK) {
            if (m_failed)
                return;
            m_failed = true;
            lock.unlock();
            m_cv.notify_all();
            post([](CorvexEventDelegator& h) { h.onPlayFailed(); });
            return;
        }
        m_opened = true;
        if (m_queuedSeek) {
            auto [ms, accurate] = *m_queuedSeek;
            m_queuedSeek.reset();
            issueSeekLocked(ms, accurate);
        }
        lock.unlock();
        m_cv.notify_all();
        return;
    }
    case MDT_BeginPlay:
        // Begin of play without video data: the source has no video stream.
        if (size == 0)
            enterAudioOnlyMode();
        return;
    case MDT_OnlyAudioMode:
        enterAudioOnlyMode();
        return;
    case MDT_AttachedPicture: {
        const int32_t n = readAt<int32_t>(data, size, 0);
        if (n <= 0 || !data || size < 4 || n > size - 4)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_attachedPictureSent)
                return;  // the first stream's picture stands for the source
            m_attachedPictureSent = true;
        }
        std::vector<uint8_t> picture(data + 4, data + 4 + n);
        post([picture = std::move(picture)](CorvexEventDelegator& h) { h.onAttachedPicture(picture); });
        return;
    }
    case MDT_VideoStreamHeader: {
        // Announced before any sound is decoded: the sound knows from the start that it waits for a picture.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hasVideo = true;
        }
        // The view's drawing is made while the first picture decodes; a sound alone never makes it.
        if (m_presenter)
            m_presenter->expectPicture();
        return;
    }
    case MDT_VideoFrame: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_framesAnnounced;
        }
        m_cv.notify_all();
        return;
    }
    case MDT_VideoInfo: {
        if (size < 68)
            return;
        CXVideoHeader header;
        header.width = readAt<int32_t>(data, size, 0);
        header.height = readAt<int32_t>(data, size, 4);
        header.frameRate = readAt<float>(data, size, 12);
        header.duration = std::max<int64_t>(0, readAt<int64_t>(data, size, 16));
        header.bitsPerChannel = readAt<int32_t>(data, size, 24);
        header.codecId = readAt<int32_t>(data, size, 28);
        header.rotation = readAt<int32_t>(data, size, 44);
        header.aspectNum = readAt<int32_t>(data, size, 60);
        header.aspectDen = readAt<int32_t>(data, size, 64);
        if (header.duration > 0)
            m_duration = header.duration;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_hasVideo = true;
        if (m_headerSent)
            return;
        m_headerSent = true;
        lock.unlock();
        post([header](CorvexEventDelegator& h) { h.onVideoHeader(header); });
        return;
    }
    case MDT_AudioHeader: {
        int64_t duration = readAt<int64_t>(data, size, 8);
        if (duration > 0 && m_duration.load() <= 0)
            m_duration = duration;
        return;
    }
    case MDT_BufferingStart:
        post([](CorvexEventDelegator& h) { h.onBuffering(); });
        return;
    case MDT_BufferingEnd:
        post([](CorvexEventDelegator& h) { h.onBuffered(); });
        return;
    case MDT_PlayEnded: {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playEnded = true;
        endSeekWithoutPictureLocked();
        m_cv.notify_all();
        return;
    }
    case MDT_PlayFailed: {
        int32_t error = readAt<int32_t>(data, size, 0);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sourceDamaged)
            return;
        m_sourceDamaged = true;
        corvexLog("Session, %s is damaged or cut short (error %d): it plays up to there", m_path.c_str(), error);
        m_cv.notify_all();
        return;
    }
    case MDT_AudioTracks: {
        int32_t count = readAt<int32_t>(data, size, 1024, -1);
        int32_t def = readAt<int32_t>(data, size, 1028, -1);
        if (count < 0)
            return;
        std::vector<CXAudioTrack> tracks;
        for (int i = 0; i < count && kTrackListHeader + (i + 1) * kTrackBytes <= size; ++i)
            tracks.push_back(parseTrack(data, size, kTrackListHeader + i * kTrackBytes));
        post([tracks, def](CorvexEventDelegator& h) { h.onAudioTracks(tracks, def); });
        return;
    }
    case MDT_AudioTrackInfo: {
        if (size < kTrackListHeader + kTrackBytes)
            return;
        CXAudioTrack track = parseTrack(data, size, kTrackListHeader);
        post([track](CorvexEventDelegator& h) { h.onAudioTrackSelected(track); });
        return;
    }
    case MDT_SeekCompleted: {
        int32_t result = readAt<int32_t>(data, size, 0);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queuedSeek) {
            // A newer request waited for this one: only the newest is shown.
            auto [ms, accurate] = *m_queuedSeek;
            m_queuedSeek.reset();
            issueSeekLocked(ms, accurate);
            return;
        }
        m_seekOutstanding = false;
        markSeekStage(&SeekStages::decoded);
        if (result == 2)
            m_seekFoundNoPicture = true;
        if (m_awaitSeekFrame) {
            m_seekFrameReady = true;
            if (m_noVideo || !m_hasVideo) {
                // Sound only: the seek is over when the decoder says so.
                m_awaitSeekFrame = false;
                m_clockStarted = true;
                rebaseWallLocked(m_seekTarget, steadyNs());
                m_audioStartPts = m_seekTarget - 100;
            }
        }
        if (result < 0) {
            // Nothing was flushed in the decoder: its next picture, of the old place, lands the seek.
            corvexLog("Session, seek to %lld failed:%d", (long long)m_seekTarget, result);
            const int64_t stays = m_positionBeforeSeek;
            post([stays](CorvexEventDelegator& h) { h.onSeekFailed(stays); });
        }
        endSeekWithoutPictureLocked();
        m_cv.notify_all();
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------- video

bool Session::videoUndecodableLocked(int64_t pos)
{
    const int64_t last = m_lastProgressPos;
    m_lastProgressPos = pos;
    if (m_undecodableSent || !m_hasVideo || m_noVideo || m_framesAnnounced > 0)
        return false;
    if (last >= 0 && pos > last && pos - last < 1000)
        m_soundWithoutPictureMs += pos - last;
    if (m_soundWithoutPictureMs < kNoPictureNoticeMs)
        return false;
    m_undecodableSent = true;
    corvexLog("Session, no picture in %lld ms of sound: the picture cannot be decoded",
              (long long)m_soundWithoutPictureMs);
    return true;
}

void Session::frameShown(int64_t pts, int64_t shownNs, uint64_t generation)
{
    int64_t clock;
    bool current;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clock = clockLocked(shownNs);
        current = generation == m_pictureGeneration;  // a picture of before the latest seek is not its landing
    }
    std::lock_guard<std::mutex> lock(m_statsMutex);
    bool restart = false;
    if (!m_stats.firstFrameShownAt) {
        m_stats.firstFrameShownAt = shownNs;
        m_steadyFromNs = shownNs + kSettleNs;
        restart = true;
        // Once per play: tools time the launch to the first drawn picture by this line.
        corvexLog("Session, first picture shown at %lld ms", (long long)pts);
    }
    if (current && m_stats.lastSeekCalledAt && !m_stats.seekFrameShownAt) {
        m_stats.seekFrameShownAt = shownNs;
        logSeekStagesLocked(pts, shownNs);
        m_steadyFromNs = shownNs + kSettleNs;
        restart = true;
    }
    if (restart) {
        m_startFromNs = shownNs;
        m_stats.landedPts = pts;
        m_stats.startAvErrorSamples = 0;
        m_startErrorSum = 0;
    }
    ++m_stats.framesShown;
    m_stats.lastShownPts = pts;
    double err = double(pts - clock);
    m_avErrorSum += err;
    ++m_stats.avErrorSamples;
    m_stats.avErrorMeanMs = m_avErrorSum / m_stats.avErrorSamples;
    m_stats.avErrorMaxMs = std::max(m_stats.avErrorMaxMs, std::fabs(err));
    m_stats.avErrorMinMs = std::min(m_stats.avErrorMinMs, err);
    m_stats.avErrorMaxPosMs = std::max(m_stats.avErrorMaxPosMs, err);
    if (shownNs < m_startFromNs + kSettleNs) {
        m_startErrorSum += err;
        bool first = m_stats.startAvErrorSamples++ == 0;
        m_stats.startAvErrorMeanMs = m_startErrorSum / m_stats.startAvErrorSamples;
        m_stats.startAvErrorMinMs = first ? err : std::min(m_stats.startAvErrorMinMs, err);
        m_stats.startAvErrorMaxPosMs = first ? err : std::max(m_stats.startAvErrorMaxPosMs, err);
    }
    if (m_steadyFromNs && shownNs >= m_steadyFromNs) {
        m_steadyErrorSum += err;
        bool first = m_stats.steadyAvErrorSamples++ == 0;
        m_stats.steadyAvErrorMeanMs = m_steadyErrorSum / m_stats.steadyAvErrorSamples;
        m_stats.steadyAvErrorMinMs = first ? err : std::min(m_stats.steadyAvErrorMinMs, err);
        m_stats.steadyAvErrorMaxPosMs = first ? err : std::max(m_stats.steadyAvErrorMaxPosMs, err);
    }
}

CXPlaybackStats Session::stats()
{
    bool audio = m_audio.flowing(steadyNs());
    std::lock_guard<std::mutex> lock(m_statsMutex);
    CXPlaybackStats s = m_stats;
    s.audioClock = audio;
    s.pcmBytesPlayed = m_audio.bytesPlayed();
    return s;
}

void Session::endSeekWithoutPictureLocked()
{
    // Both orders happen: the end may come before or after the decoder says the seek found nothing to show.
    if (!m_awaitSeekFrame || !m_playEnded || !m_seekFoundNoPicture || m_seekOutstanding)
        return;
    m_awaitSeekFrame = false;
    m_seekFrameReady = false;
    corvexLog("Session, nothing to show after the seek to %lld: the source ends before it", (long long)m_seekTarget);
}

void Session::maybeReportEnd()
{
    // Called with m_mutex held by the video loop.
    if (!m_playEnded || m_endReported || m_awaitSeekFrame)
        return;
    if (m_audio.isOpen() && !m_audio.queueEmpty())
        return;
    m_endReported = true;
    bool nothingShown = false;
    {
        std::lock_guard<std::mutex> stats(m_statsMutex);
        nothingShown = m_stats.framesShown == 0;
    }
    // An end with not one picture shown nor one sound played: nothing of the file could be decoded.
    if (nothingShown && !m_soundTaken) {
        corvexLog("Session, nothing of %s could be decoded", m_path.c_str());
        post([](CorvexEventDelegator& h) { h.onPlayFailed(); });
        return;
    }
    if (m_sourceDamaged) {
        corvexLog("Session, played to the damaged end: %s", m_path.c_str());
        post([](CorvexEventDelegator& h) { h.onPlayFailed(); });
        return;
    }
    corvexLog("Session, played to the end: %s", m_path.c_str());
    post([](CorvexEventDelegator& h) { h.onPlayingEnded(); });
}

void Session::videoLoop()
{
    using namespace std::chrono;
    nameThread("cx-video");
    bool firstShown = false;
    while (!m_stopping) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [&] {
                // While a seek waits for its first frame we keep taking frames, paused or not: the
                // decoder only completes the seek when its first frame is taken.
                return m_stopping || m_failed || (m_opened && (!m_paused || m_awaitSeekFrame));
            });
            if (m_stopping || m_failed)
                break;
            int64_t now = steadyNs();
            if (!m_paused && m_clockStarted && !m_awaitSeekFrame && now - m_lastProgressNs >= kProgressNs) {
                m_lastProgressNs = now;
                int64_t pos = std::max<int64_t>(0, clockLocked(now));
                int64_t duration = m_duration.load();
                if (duration > 0)
                    pos = std::min(pos, duration);
                const bool undecodable = videoUndecodableLocked(pos);
                lock.unlock();
                post([pos](CorvexEventDelegator& h) { h.onPlayingProgress(pos); });
                if (undecodable)
                    post([](CorvexEventDelegator& h) { h.onVideoUndecodable(); });
                lock.lock();
            }
            maybeReportEnd();
        }

        uint64_t announced;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            announced = m_framesAnnounced;
        }
        IFrameBuffer* frame = m_decoder->getFrameBuffer(true);
        if (!frame) {
            // The decoder reports a picture into its empty list; the time-out only paces the checks above.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Without video nothing comes to this list: wake only for the next progress report.
            nanoseconds pace = milliseconds(20);
            if (m_noVideo)
                pace = nanoseconds(std::max<int64_t>(1'000'000, m_lastProgressNs + kProgressNs - steadyNs()));
            m_cv.wait_for(lock, pace, [&] { return m_stopping || m_framesAnnounced != announced; });
            continue;
        }
        IVideoFrameBuffer* video = nullptr;
        frame->queryInterface("IVideoFrameBuffer", reinterpret_cast<void**>(&video));
        if (!video) {
            frame->release();
            std::this_thread::sleep_for(milliseconds(4));
            continue;
        }
        video->release();  // the reference queryInterface added; `frame` keeps ours
        int64_t pts = frame->pts();
        int64_t now = steadyNs();
        bool show = false, drop = false, starting = false;
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            generation = m_pictureGeneration;
            if (m_awaitSeekFrame) {
                if (m_seekFrameReady && !m_seekOutstanding) {
                    // The first frame after the seek: shown at once, and the clock starts from it.
                    m_awaitSeekFrame = false;
                    m_seekFrameReady = false;
                    m_clockStarted = true;
                    rebaseWallLocked(pts, now);
                    m_frozenMedia = pts;
                    m_lastClock = pts;
                    holdClockForPictureLocked(pts, now);
                    starting = true;
                    show = true;
                } else {
                    drop = true;  // decoded before the seek
                }
            } else if (!firstShown) {
                startClockOnce(pts);
                if (!m_lastWasAudio)
                    rebaseWallLocked(pts, now);
                holdClockForPictureLocked(pts, now);
                starting = true;
                show = true;
            } else {
                int64_t clock = clockLocked(now);
                int64_t ahead = pts - clock;
                // Handed over early by the time the view takes to draw it, so it is drawn on time.
                int64_t early = ahead - m_presentLead.leadMs();
                if (early > 2) {
                    lock.unlock();
                    frame->release();
                    std::unique_lock<std::mutex> wait(m_mutex);
                    double rate = m_speed > 0 ? m_speed : 1.0;
                    m_cv.wait_for(wait, microseconds(int64_t(std::min<double>(double(early) / rate, 20.0) * 1000)));
                    continue;
                }
                bool stale = now - m_lastShownNs > kKeepAliveNs;
                if (-ahead > kLateMs && !stale)
                    drop = true;
                else
                    show = true;
            }
        }
        frame->release();  // our reference from getFrameBuffer; the list still holds one
        IFrameBuffer* taken = nullptr;
        if (show || drop) {
            // Take it off the list only if it is still the head (a seek flush may have emptied it).
            frame = m_decoder->getFrameBuffer(true);
            if (frame && frame->pts() == pts) {
                taken = frame;
                m_decoder->popFrameBuffer(true);
            } else if (frame) {
                frame->release();
                continue;
            } else {
                continue;
            }
        }
        if (drop) {
            taken->release();
            std::lock_guard<std::mutex> lock(m_statsMutex);
            ++m_stats.framesDropped;
            continue;
        }
        if (show) {
            if (!firstShown && m_torrentStart)
                m_decoder->setMaxBufferingTime(kBufferingMs);
            firstShown = true;
            m_lastShownNs = now;
            if (starting) {
                std::lock_guard<std::mutex> lock(m_statsMutex);
                if (m_stats.lastSeekCalledAt && !m_stats.seekFrameReadyAt) {
                    m_stats.seekFrameReadyAt = steadyNs();
                    if (m_seekStages.called)
                        m_seekStages.taken = m_stats.seekFrameReadyAt;
                }
            }
            IVideoFrameBuffer* v = nullptr;
            taken->queryInterface("IVideoFrameBuffer", reinterpret_cast<void**>(&v));
            taken->release();
            if (!v)
                continue;
            if (starting && !letSoundJoinPicture(pts, generation)) {
                v->release();
                continue;
            }
            std::weak_ptr<Session> weak = weak_from_this();
            if (starting)
                markSeekStage(&SeekStages::handed);
            if (m_presenter) {
                // Once the session is stopping nothing more reaches the presenter: the next medium's
                // cleared picture must not be drawn over by this one's last frame.
                std::lock_guard<std::mutex> presenting(m_presentMutex);
                if (m_stopping) {
                    v->release();
                    break;
                }
                int64_t handedNs = steadyNs();
                m_presenter->present(v, [weak, starting, generation, handedNs](int64_t p, int64_t ns) {
                    if (auto s = weak.lock()) {
                        // The first picture after play or a seek is shown at once, and its draw may set up
                        // the renderer: not the view's usual pace.
                        if (!starting)
                            s->m_presentLead.record(handedNs, ns);
                        if (starting)
                            s->startingPictureShown(generation, ns);
                        s->frameShown(p, ns, generation);
                    }
                }, starting);
            } else {
                v->release();
                int64_t ns = steadyNs();
                if (starting)
                    startingPictureShown(generation, ns);
                frameShown(pts, ns, generation);
            }
        }
    }
}

void Session::enterAudioOnlyMode()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_noVideo = true;
    startClockOnce(m_seekTarget);
    if (m_onlyAudioSent)
        return;
    m_onlyAudioSent = true;
    lock.unlock();
    post([](CorvexEventDelegator& h) { h.onOnlyAudioMode(); });
}

void Session::holdClockForPictureLocked(int64_t pts, int64_t nowNs)
{
    m_pictureShowPending = true;
    m_pictureShowPts = pts;
    m_pictureShowSinceNs = nowNs;
    m_lastClock = pts;
}

int64_t Session::pictureShowWaitNs() const
{
    const bool shown = m_presenter && m_presenter->view() && m_presenter->view()->isShown();
    return shown ? kShownPictureWaitNs : kPictureShowWaitNs;
}

void Session::startPictureClockLocked(int64_t shownNs)
{
    m_pictureShowPending = false;
    m_clockStarted = true;
    m_lastWasAudio = false;
    rebaseWallLocked(m_pictureShowPts, shownNs);
    m_soundJoinSinceNs = shownNs;
    if (m_paused)
        m_frozenMedia = m_pictureShowPts;
    m_lastClock = m_pictureShowPts;
    pictureStartedLocked(m_pictureShowPts);
}

void Session::startingPictureShown(uint64_t generation, int64_t shownNs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pictureShowPending && generation == m_pictureGeneration)
        startPictureClockLocked(shownNs);
}

// ---------------------------------------------------------------- audio

void Session::pictureStartedLocked(int64_t pts)
{
    if (m_pictureStarted && m_soundStarted)
        return;  // the sound gave up waiting and plays already: it goes on as it is
    m_pictureStarted = true;
    m_startFromPicture = true;
    m_soundStarted = false;
    m_audioStartPts = pts;
    m_lastAudioRawPts = INT64_MIN;
    m_cv.notify_all();
}

bool Session::soundHeldLocked(int64_t nowNs, int64_t& waitNs)
{
    waitNs = 0;
    if (m_pictureShowPending && nowNs - m_pictureShowSinceNs >= pictureShowWaitNs())
        startPictureClockLocked(nowNs);
    if (m_pictureStarted || m_noVideo || !m_hasVideo)
        return false;
    if (m_pictureShowPending) {
        // Looked at again at the hidden view's pace: the view may be hidden meanwhile.
        waitNs = std::min(m_pictureShowSinceNs + pictureShowWaitNs() - nowNs, kPictureShowWaitNs);
        return true;
    }
    if (!m_soundHeldSinceNs)
        m_soundHeldSinceNs = nowNs;
    waitNs = m_soundHeldSinceNs + kSoundHoldNs - nowNs;
    if (waitNs > 0)
        return true;
    // No picture came: the sound plays on its own from where it is.
    m_pictureStarted = true;
    m_startFromPicture = false;
    m_soundStarted = false;
    m_audioStartPts = INT64_MIN;
    corvexLog("Session, no picture after %lld ms: the sound starts alone", (long long)(kSoundHoldNs / 1'000'000));
    return false;
}

void Session::recordSoundStart(int64_t pts)
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    if (m_stats.soundStartPts < 0)
        m_stats.soundStartPts = pts;
}

void Session::audioLoop()
{
    using namespace std::chrono;
    nameThread("cx-audio");
    std::vector<uint8_t> silence;
    while (!m_stopping) {
        {
            // A seek waiting for its picture leaves the sound in the decoder: taking it would run the
            // decoder's audio ahead of the picture.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stopping || m_failed || (m_opened && !m_paused && !m_awaitSeekFrame); });
            if (m_stopping || m_failed)
                break;
        }
        if (m_audio.isOpen() && m_audio.queuedMs() > kAudioAheadMs) {
            // Asleep until the device has played the surplus: one wake-up per frame it takes, not a poll.
            const int64_t surplus = m_audio.queuedMs() - kAudioAheadMs;
            std::unique_lock<std::mutex> lock(m_mutex);
            const double rate = m_speed > 0 ? m_speed : 1.0;
            m_cv.wait_for(lock, microseconds(std::clamp<int64_t>(int64_t(double(surplus) * 1000 / rate), 2'000, 100'000)));
            continue;
        }
        IFrameBuffer* frame = m_decoder->getFrameBuffer(false);
        if (!frame) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait_for(lock, milliseconds(5));
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            int64_t waitNs = 0;
            if (soundHeldLocked(steadyNs(), waitNs)) {
                // The frame stays first in the decoder's list until the picture starts.
                frame->release();
                m_cv.wait_for(lock, nanoseconds(waitNs), [&] {
                    return m_stopping || m_pictureStarted || m_awaitSeekFrame || m_noVideo;
                });
                continue;
            }
        }
        IAudioFrameBuffer* audio = nullptr;
        frame->queryInterface("IAudioFrameBuffer", reinterpret_cast<void**>(&audio));
        if (!audio) {
            frame->release();
            std::this_thread::sleep_for(milliseconds(5));
            continue;
        }
        int64_t pts = frame->pts();
        bool keep = true;
        float speed;
        int64_t startPts;
        bool first, fromPicture;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_awaitSeekFrame)
                keep = false;  // decoded before the seek
            generation = m_pictureGeneration;
            speed = m_speed;
            startPts = m_audioStartPts;
            first = !m_soundStarted;
            fromPicture = m_startFromPicture;
        }
        if (keep)
            m_soundTaken = true;
        if (keep && !m_audioUnavailable) {
            int rate = audio->sampleRate(), channels = audio->channel(), format = audio->sampleFmt();
            if (!m_audio.configure(rate, channels, format)) {
                m_audioUnavailable = true;
                corvexLog("Session, no audio output for %d Hz, %d channels, format %d; the decoder paces the sound", rate,
                          channels, format);
                setOption(MDO_NO_AUDIO_RENDER_DEVICE, 1);
            } else {
                int size = 0;
                uint8_t* pcm = frame->buffer(&size);
                int bytesPerSample = format == ASF_S16 ? 2 : 4;
                int frameBytes = channels * bytesPerSample;
                int bytes = std::min(size, audio->frameSize() * frameBytes);
                double msPerByte = 1000.0 * speed / (double(rate) * frameBytes);
                double at = double(pts);
                // Frames cut from one decoded block share its time: continue from the samples.
                if (m_lastAudioRawPts != INT64_MIN &&
                    (pts == m_lastAudioRawPts || std::fabs(double(pts) - m_nextAudioPts) < 80.0))
                    at = m_nextAudioPts;
                m_lastAudioRawPts = pts;
                m_nextAudioPts = at + bytes * msPerByte;
                if (pcm && bytes > 0 && startPts != INT64_MIN && at < double(startPts)) {
                    // Samples before the start are cut, to the sample.
                    int cut = std::min(bytes, int((double(startPts) - at) / msPerByte) / frameBytes * frameBytes);
                    pcm += cut;
                    bytes -= cut;
                    at += cut * msPerByte;
                }
                if (pcm && bytes > 0) {
                    double soundFrom = at;
                    int gap = 0;
                    if (first && fromPicture && at - double(startPts) > double(kSoundGapMs) &&
                        at - double(startPts) < double(kMaxSoundGapMs)) {
                        // The sound begins after the picture: silence first, so the clock starts with the picture.
                        gap = int((at - double(startPts)) / msPerByte) / frameBytes * frameBytes;
                        silence.assign(size_t(gap), 0);
                        soundFrom = double(startPts);
                        at = soundFrom + gap * msPerByte;
                    }
                    {
                        // Under the lock a seek cannot slip in between the check and the push (its flush comes
                        // after), nor between the push and the record of where the sound started.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        if (!m_awaitSeekFrame && generation == m_pictureGeneration) {
                            if (gap > 0)
                                m_audio.push(silence.data(), gap, int64_t(soundFrom), speed);
                            m_audio.push(pcm, bytes, int64_t(at), speed);
                            m_soundStarted = true;
                            m_soundEverPushed = true;
                            startClockOnce(int64_t(soundFrom));
                            recordSoundStart(int64_t(soundFrom));
                        }
                    }
                }
            }
        }
        audio->release();
        // Taken off the list only if it is still the head (a seek's flush may have emptied it since).
        IFrameBuffer* head = m_decoder->getFrameBuffer(false);
        if (head == frame)
            m_decoder->popFrameBuffer(false);
        if (head)
            head->release();
        frame->release();
    }
}

}  // namespace Corvex
