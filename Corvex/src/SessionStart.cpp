// The start of play after a seek: the first picture of the new place is shown as soon as it is
// ready, and its sound joins it. The sound goes to the device at once, from the picture's time;
// the clock holds at the picture from its draw until that sound is heard, and then follows it.
#include "Session.h"

namespace Corvex {

bool Session::letSoundJoinPicture(int64_t pts, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping || generation != m_pictureGeneration)
        return false;
    // Paused, the picture is all there is; a source whose sound never reached the device (or the first
    // picture of a file, before any sound) starts its clock at the draw as at any start.
    if (m_paused || !m_soundEverPushed || m_audioUnavailable || m_noVideo || !m_pictureShowPending)
        return true;
    pictureStartedLocked(pts);
    m_soundJoinPending = true;
    // The first samples reach the device within one of its buffers, and the ear one buffer later.
    m_soundJoinWaitNs = kSoundJoinWaitNs + int64_t(2 * m_audio.bufferMs() * 1e6);
    return true;
}

bool Session::clockHeldForSoundLocked(int64_t nowNs)
{
    if (!m_soundJoinPending || m_pictureShowPending)
        return false;
    if (m_audio.flowing(nowNs)) {
        // The sound reached the device: its clock takes over, holding at the picture until it is heard.
        m_soundJoinPending = false;
        return false;
    }
    if (!m_paused && nowNs - m_soundJoinSinceNs < m_soundJoinWaitNs)
        return true;
    // A device that takes no samples: the picture goes on by the wall clock from where it held.
    m_soundJoinPending = false;
    rebaseWallLocked(m_lastClock, nowNs);
    return false;
}

}  // namespace Corvex
