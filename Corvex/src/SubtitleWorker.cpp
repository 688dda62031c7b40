#include "SubtitleWorker.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "SubtitleRenderer.h"
#include "SubtitleTracks.h"

namespace Corvex {

struct SubtitleWorker::State {
    struct Request {
        std::shared_ptr<SubtitleTracks> tracks;
        int64_t ms = 0;
        int width = 0, height = 0;
        int below = 0, right = 0;
        bool sameAs(const Request& o) const
        {
            return tracks == o.tracks && ms == o.ms && width == o.width && height == o.height && below == o.below &&
                   right == o.right;
        }
    };
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::optional<Request> pending;
    std::optional<Request> done;  // the last request rendered
    uint64_t doneVersion = 0;     // the tracks' version it was rendered from
    bool busy = false;
    std::shared_ptr<const Image> latest;
    uint64_t drawnSerial = 0;
    uint64_t serials = 0;
    SubtitleRenderer renderer;  // used on the worker's thread only

    // Whether the screen shows what the last request asks for; under mutex.
    bool settledLocked() const
    {
        return !busy && !pending && done && latest && drawnSerial == latest->serial &&
               doneVersion == done->tracks->version();
    }
};

SubtitleWorker::SubtitleWorker() : m_state(std::make_shared<State>())
{
    std::thread(&SubtitleWorker::run, m_state).detach();
}

SubtitleWorker::~SubtitleWorker()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->stop = true;
    m_state->pending.reset();
    m_state->wake.notify_all();
}

void SubtitleWorker::run(std::shared_ptr<State> s)
{
    std::unique_lock<std::mutex> lock(s->mutex);
    while (true) {
        s->wake.wait(lock, [&] { return s->stop || s->pending.has_value(); });
        if (s->stop)
            return;
        State::Request q = std::move(*s->pending);
        s->pending.reset();
        s->busy = true;
        lock.unlock();

        bool changed = false;
        uint64_t version = 0;
        const bool shown = s->renderer.compose(*q.tracks, q.ms, q.width, q.height, changed, &version, q.below, q.right);
        std::shared_ptr<Image> image;
        lock.lock();
        if (!changed && s->latest && s->latest->ms != q.ms) {
            // The same pixels are right for this picture too.
            auto same = std::make_shared<Image>(*s->latest);
            same->ms = q.ms;
            s->latest = same;
        }
        if (changed || !s->latest) {
            image = std::make_shared<Image>();
            image->shown = shown;
            if (shown) {
                image->bgra = std::make_shared<const std::vector<uint8_t>>(s->renderer.image());
                image->x = s->renderer.imageX();
                image->y = s->renderer.imageY();
                image->boxWidth = s->renderer.imageWidth();
                image->boxHeight = s->renderer.imageHeight();
            }
            image->width = q.width;
            image->height = q.height;
            image->ms = q.ms;
            image->serial = ++s->serials;
            s->latest = image;
        }
        s->busy = false;
        s->done = q;
        s->doneVersion = version;
        if (s->stop)
            return;
        // Told under the lock, so that the paint's word and this one land in their order.
        const bool settled = s->settledLocked();
        q.tracks->noteOnScreen(version, settled);
        lock.unlock();
        // New pixels, or pixels the last paint did not show (it found them made for another picture).
        if (image || !settled)
            q.tracks->tellChanged();
        q.tracks.reset();
        lock.lock();
    }
}

void SubtitleWorker::request(const std::shared_ptr<SubtitleTracks>& tracks, int64_t ms, int width, int height,
                             int below, int right)
{
    if (!tracks)
        return;
    State::Request q{tracks, ms, width, height, below, right};
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->busy || m_state->pending || !m_state->done || !m_state->done->sameAs(q) ||
        m_state->doneVersion != tracks->version()) {
        m_state->pending = std::move(q);
        m_state->wake.notify_all();
    }
}

std::shared_ptr<const SubtitleWorker::Image> SubtitleWorker::latest()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->latest;
}

void SubtitleWorker::drawn(uint64_t serial)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->drawnSerial = serial;
    if (m_state->done)
        m_state->done->tracks->noteOnScreen(m_state->doneVersion, m_state->settledLocked());
}

}  // namespace Corvex
