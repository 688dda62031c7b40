// The HLS demuxer's life cycle and its opening: playlist, variant, first segment, the local playlist.
#include "hls/HlsDemuxer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hls/HlsDemuxerShared.h"
#include "hls/HlsUrl.h"
#include "orvane/OrvaneEvents.h"
#include "util/UrlText.h"
#include "videocommon/MediaLog.h"

using namespace hls_detail;

HlsDemuxer::HlsDemuxer(EventCallback eventCallback, void* user, HlsLimits limits)
    : m_eventCallback(eventCallback), m_eventUser(user), m_limits(limits),
      m_tasks(std::make_unique<DuvovArevov::TaskQueue>())
{
    m_tasks->setWakeFunction([this] {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_wake.notify_all();
    });
}

HlsDemuxer::~HlsDemuxer()
{
    close();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> openGuard(m_openMutex);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_client) {
            for (auto& [index, segment] : m_segments)
                if (segment->transfer)
                    m_client->cancel(segment->transfer);
            for (auto& [id, resource] : m_resources)
                if (resource.transfer)
                    m_client->cancel(resource.transfer);
            if (m_reloadTransfer)
                m_client->cancel(m_reloadTransfer);
        }
    }
    m_client.reset();
    for (auto& [index, segment] : m_segments) {
        segment->reader.close();
        if (segment->writeFd >= 0)
            ::close(segment->writeFd);
    }
    m_segments.clear();
    m_tasks.reset();
    m_cache.removeAll();
}

void HlsDemuxer::close()
{
    m_closed = true;
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    m_wake.notify_all();
}

int64_t HlsDemuxer::nowMs() const
{
    return steadyMs();
}

bool HlsDemuxer::stopWaiting() const
{
    if (m_closed)
        return true;
    if (m_opened)
        return m_callback.shouldInterrupt && m_callback.shouldInterrupt(m_callback.user);
    return m_callback.openAborted && m_callback.openAborted(m_callback.user);
}

int HlsDemuxer::interrupt(void* demuxer)
{
    return static_cast<HlsDemuxer*>(demuxer)->m_closed.load() ? 1 : 0;
}

bool HlsDemuxer::fetchText(const std::string& url, std::string& body, std::string& finalUrl)
{
    struct Fetch {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        int status = 0;
        std::string body;
        std::string finalUrl;
    };
    for (int attempt = 0; attempt < m_limits.maxAttempts; ++attempt) {
        if (stopWaiting())
            return false;
        auto fetch = std::make_shared<Fetch>();
        HlsHttpRequest request;
        request.url = url;
        request.maxBytes = m_limits.maxPlaylistBytes;
        const uint64_t id = m_client->start(request, [fetch](const HlsHttpProgress& p) {
            std::lock_guard<std::mutex> guard(fetch->mutex);
            if (p.data && p.len)
                fetch->body.append(reinterpret_cast<const char*>(p.data), p.len);
            if (p.finished) {
                fetch->finished = true;
                fetch->ok = p.ok;
                fetch->status = p.status;
                fetch->finalUrl = p.effectiveUrl;
                fetch->done.notify_all();
            }
        });
        {
            std::unique_lock<std::mutex> lock(fetch->mutex);
            while (!fetch->finished) {
                fetch->done.wait_for(lock, std::chrono::milliseconds(5));
                if (!fetch->finished && stopWaiting()) {
                    lock.unlock();
                    m_client->cancel(id);
                    return false;
                }
            }
            if (fetch->ok) {
                body.swap(fetch->body);
                finalUrl = HlsIsFetchableUrl(fetch->finalUrl) ? fetch->finalUrl : url;
                return true;
            }
        }
        MediaLog("%s, context:%p", "onDownloadContextFailed", static_cast<void*>(fetch.get()));
        if (!retryable(fetch->status))
            return false;
        const int64_t until = nowMs() + (static_cast<int64_t>(m_limits.retryBaseMs) << attempt);
        while (nowMs() < until) {
            if (stopWaiting())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return false;
}

void HlsDemuxer::addSegments(const std::vector<HlsSegmentInfo>& infos)
{
    // Under m_mutex.
    int index = m_segments.empty() ? 0 : m_segments.rbegin()->first + 1;
    bool chain = !m_segments.empty() && m_segments.rbegin()->second->chain;
    for (const HlsSegmentInfo& info : infos) {
        if (m_segments.size() >= kHlsMaxSegments)
            break;
        auto segment = std::make_unique<TsFileContext>();
        segment->info = info;
        segment->index = index;
        segment->startMs = m_totalDurationMs;
        segment->durationMs = info.durationMs;
        segment->localName = std::to_string(index + 1) + (info.mapUri.empty() ? ".ts" : ".mp4");
        // The first segment's times are the stream's own; a break after it needs its times moved.
        chain = chain || (info.discontinuity && index > 0);
        segment->chain = chain;
        m_totalDurationMs += info.durationMs;
        m_lastSequence = std::max(m_lastSequence, info.sequence);
        m_segments[index] = std::move(segment);
        ++index;
    }
}

bool HlsDemuxer::writeLocalPlaylist()
{
    std::vector<std::pair<int32_t, std::string>> lines;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_segments.find(m_current ? m_current->index : 0); it != m_segments.end(); ++it)
            lines.emplace_back(it->second->durationMs, it->second->localName);
    }
    return m_cache.writeAll("playlist.m3u8", BuildLocalHlsPlaylist(lines));
}

AVFormatContext* HlsDemuxer::open(const char* urlText, const std::string& cacheRoot, const HlsDemuxerCallback* cb)
{
    std::lock_guard<std::mutex> openGuard(m_openMutex);
    if (cb)
        m_callback = *cb;
    const std::string url = urlText ? urlText : "";
    m_url = url;
    m_shownUrl = RedactUrl(url);
    if (!HlsIsFetchableUrl(url)) {
        MediaLog("%s, not an http or https URL:%s", "open", m_shownUrl.c_str());
        return nullptr;
    }
    HlsCacheDir::sweepStale(cacheRoot);
    if (!m_cache.create(cacheRoot, url)) {
        MediaLog("%s, cannot make a cache folder under %s", "open", cacheRoot.c_str());
        return nullptr;
    }
    m_client = std::make_unique<HlsHttpClient>();
    m_thread = std::thread(&HlsDemuxer::workingThread, this);

    std::string body;
    if (!fetchText(url, body, m_url))
        return nullptr;
    HlsPlaylist playlist = ParseHlsPlaylist(body, m_url);
    if (playlist.master) {
        const HlsVariant* variant = ChooseHlsVariant(playlist);
        if (!variant)
            return nullptr;
        const std::string variantUrl = variant->uri;
        MediaLog("%s,master playlist,url:%s", "open", RedactUrl(variantUrl).c_str());
        body.clear();
        if (!fetchText(variantUrl, body, m_url))
            return nullptr;
        m_shownUrl = RedactUrl(m_url);
        playlist = ParseHlsPlaylist(body, m_url);
        if (playlist.master) {
            // A variant is a media playlist; one that leads on to more variants (or to itself) is not followed.
            MediaLog("%s, variant is a master playlist again:%s", "open", m_shownUrl.c_str());
            return nullptr;
        }
    }
    if (playlist.segments.empty()) {
        MediaLog("%s, no segment in %s", "open", m_shownUrl.c_str());
        return nullptr;
    }
    m_live = !playlist.endList;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_endList = playlist.endList;
        m_targetDurationMs = playlist.targetDurationMs > 0 ? playlist.targetDurationMs : 10000;
        addSegments(playlist.segments);
        const int count = static_cast<int>(m_segments.size());
        const int first = m_live ? std::max(0, count - kLiveStartFromEnd) : 0;
        m_current = m_segments[first].get();
        m_nextReload = nowMs() + m_targetDurationMs;
        m_lastGrowth = nowMs();
    }
    m_tasks->queueTask([] {});

    // The first segment that can be read opens the stream; ffmpeg probes it whole, so it must be complete.
    for (;;) {
        TsFileContext* current = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            current = m_current;
        }
        if (!current)
            return nullptr;
        if (waitTsFile(current)) {
            while (current->state != 2 && current->state != 4 && !stopWaiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (current->state == 2)
                break;
        }
        if (stopWaiting())
            return nullptr;
        current->reader.close();
        std::lock_guard<std::mutex> guard(m_mutex);
        auto next = m_segments.find(current->index + 1);
        MediaLog("%s, first segment unreadable, skip %d", "open", current->index);
        m_current = next == m_segments.end() ? nullptr : next->second.get();
    }
    if (!writeLocalPlaylist()) {
        MediaLog("%s, cannot write the local playlist", "open");
        return nullptr;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->interrupt_callback.callback = &HlsDemuxer::interrupt;
    context->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    // The local playlist names local files only: nothing but files may be opened from it.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string local = m_cache.path() + "playlist.m3u8";
    const int ret = avformat_open_input(&context, local.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (ret < 0) {
        MediaLog("%s,fail", "open");
        return nullptr;
    }
    m_opened = true;
    // The streams are those of the first segment and no others come later (packets of unknown streams are
    // dropped), so probing the stream needs no more than the first frames rather than every segment.
    context->ctx_flags &= ~AVFMTCTX_NOHEADER;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        context->duration = m_live ? AV_NOPTS_VALUE : m_totalDurationMs * 1000;
    }
    m_format = *context->iformat;
    m_format.read_packet = &HlsDemuxer::readPacketThunk;
    m_format.read_seek = &HlsDemuxer::seekPacketThunk;
    m_format.read_seek2 = nullptr;
    context->iformat = &m_format;
    context->opaque = this;
    m_context = context;
    MediaLog("%s, %s opened,live:%d", "open", m_shownUrl.c_str(), m_live ? 1 : 0);
    return context;
}
