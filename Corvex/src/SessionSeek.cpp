// Seeking: one request at a time in the decoder, the newest waiting one next; and the record of
// where a seek's time went, from the call to the first picture drawn at the new place.
#include <algorithm>
#include <chrono>

#include "Corvex/AppleLogger.h"
#include "Session.h"

namespace Corvex {
using namespace zq::md;

namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Session::issueSeekLocked(int64_t ms, bool accurate)
{
    m_seekOutstanding = true;
    m_seekFoundNoPicture = false;
    m_seekTarget = ms;
    markSeekStage(&SeekStages::issued);
    int32_t on = accurate ? 1 : 0;
    m_decoder->setOption(MDO_ENABLE_ACCURATE_SEEK, &on, sizeof on);
    m_decoder->seek(ms);
}

void Session::seek(int64_t ms, bool accurate)
{
    ms = std::max<int64_t>(0, ms);
    zq::md::IVideoFrameBuffer* oldPicture = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        {
            // Reset with the engine's lock held, so that no sound of the old place records its start after it.
            std::lock_guard<std::mutex> stats(m_statsMutex);
            m_stats.lastSeekCalledAt = steadyNs();
            m_stats.seekFrameShownAt = 0;
            m_stats.seekFrameReadyAt = 0;
            m_stats.landedPts = -1;
            m_stats.soundStartPts = -1;
            m_seekStages = SeekStages{m_stats.lastSeekCalledAt};
        }
        // Seeks in a row that have not landed yet all started from the place before the first.
        if (!m_awaitSeekFrame)
            m_positionBeforeSeek = std::max<int64_t>(0, clockLocked(steadyNs()));
        m_awaitSeekFrame = true;
        m_seekFrameReady = false;
        m_playEnded = false;
        m_endReported = false;
        m_seekTarget = ms;
        m_lastClock = ms;
        m_pictureStarted = false;
        m_pictureShowPending = false;
        m_soundJoinPending = false;
        ++m_pictureGeneration;
        m_startFromPicture = false;
        m_soundStarted = false;
        m_audioStartPts = INT64_MIN;
        m_soundHeldSinceNs = 0;
        m_lastAudioRawPts = INT64_MIN;
        // The old place's sound and picture go before the seek is issued: the new place's first
        // picture may be presented before this call returns, and must not be cleared with them.
        m_audio.flush();
        if (m_presenter)
            oldPicture = m_presenter->takePending();
        if (!m_opened || m_seekOutstanding)
            m_queuedSeek = std::make_pair(ms, accurate);
        else
            issueSeekLocked(ms, accurate);
    }
    if (oldPicture)
        oldPicture->release();  // outside the lock: giving a picture back may reach the decoder
    m_cv.notify_all();
}

void Session::markSeekStage(int64_t SeekStages::*stage)
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    if (m_seekStages.called)
        m_seekStages.*stage = steadyNs();
}

void Session::logSeekStagesLocked(int64_t pts, int64_t shownNs)
{
    const SeekStages& s = m_seekStages;
    auto after = [&s](int64_t ns) { return ns ? double(ns - s.called) / 1e6 : -1.0; };
    // One line a seek: the stages are times after the call, so a missing one reads -1.
    corvexLog("Session, seek to %lld shown at %lld ms: issued %.1f, decoded %.1f, taken %.1f, handed %.1f, drawn %.1f ms",
              (long long)m_seekTarget, (long long)pts, after(s.issued), after(s.decoded), after(s.taken),
              after(s.handed), after(shownNs));
}

}  // namespace Corvex
