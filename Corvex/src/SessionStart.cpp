// The start of play after a seek: the picture is drawn at once, but its sound has the device's
// latency still ahead of it. So the sound goes first, and the picture waits until the sound of its
// instant is about to be heard (less the view's drawing delay): both then start together.
#include <chrono>

#include "Session.h"

namespace Corvex {
namespace {

// The picture waits no longer than this for its sound (a device that takes no samples, say).
constexpr int64_t kSoundLeadWaitNs = 100'000'000;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool Session::letSoundLeadPicture(int64_t pts, uint64_t generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Paused, the picture is all there is; a source whose sound never reached the device (or the first
    // picture of a file, before any sound) shows it at once.
    if (m_paused || !m_soundEverPushed || m_audioUnavailable || m_noVideo || !m_pictureShowPending ||
        generation != m_pictureGeneration)
        return !m_stopping && generation == m_pictureGeneration;
    pictureStartedLocked(pts);
    const int64_t lead = m_presentLead.leadMs();
    const int64_t until = steadyNs() + kSoundLeadWaitNs;
    while (!m_stopping && !m_paused && generation == m_pictureGeneration) {
        const int64_t now = steadyNs();
        int64_t heard = 0;
        if (now >= until || (m_audio.flowing(now) && m_audio.playedPosition(now, heard) && heard >= pts - lead))
            break;
        m_cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    // The clock holds at the picture until it is drawn, counted from now.
    m_pictureShowSinceNs = steadyNs();
    return !m_stopping && generation == m_pictureGeneration;
}

}  // namespace Corvex
