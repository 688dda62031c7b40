#include "hls/HlsDemuxer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hls/HlsUrl.h"
#include "orvane/OrvaneEvents.h"
#include "util/UrlText.h"
#include "videocommon/MediaLog.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool writeAllAt(int fd, const uint8_t* data, size_t len, int64_t offset)
{
    while (len > 0) {
        const ssize_t n = ::pwrite(fd, data, len, offset);
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Statuses worth asking again for: no answer, a server error, a time-out, a request to slow down.
bool retryable(int status)
{
    return status == 0 || status >= 500 || status == 408 || status == 429;
}

constexpr int kLiveSegmentsBehind = 2;  // live segments kept behind the one being read
constexpr int kLiveStartFromEnd = 3;    // a live stream starts this many segments before its end
constexpr int64_t kLiveStallTargets = 10;  // target durations without a new segment after which live ends
constexpr int64_t kLiveStallMinMs = 30000;

}  // namespace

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

// ---------------------------------------------------------------------------------------------------------------
// Opening

bool HlsDemuxer::fetchText(const std::string& url, std::string& body)
{
    struct Fetch {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        int status = 0;
        std::string body;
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
    if (!fetchText(url, body))
        return nullptr;
    HlsPlaylist playlist = ParseHlsPlaylist(body, url);
    if (playlist.master) {
        const HlsVariant* variant = ChooseHlsVariant(playlist);
        if (!variant)
            return nullptr;
        m_url = variant->uri;
        m_shownUrl = RedactUrl(m_url);
        MediaLog("%s,master playlist,url:%s", "open", m_shownUrl.c_str());
        body.clear();
        if (!fetchText(m_url, body))
            return nullptr;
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

// ---------------------------------------------------------------------------------------------------------------
// Working thread: tasks, the scheduler, live reloads, reports

void HlsDemuxer::workingThread()
{
    m_lastReport = nowMs();
    while (!m_closed) {
        m_tasks->procAllTask();
        if (m_closed)
            break;
        if (m_live && !m_endList)
            reloadLivePlaylist();
        if (!m_downloadComplete) {
            if (downTsSchedule()) {
                updateCachingGraph();
            } else if (nowMs() - m_lastReport > 1000) {
                m_lastReport = nowMs();
                updateCachingGraph();
                reportReadRate();
            }
        }
        evictBehind();
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        if (!m_closed && m_tasks->count() == 0)
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void HlsDemuxer::reportReadRate()
{
    const int64_t size = m_sizeDownloaded.load();
    int32_t bytes = static_cast<int32_t>(std::min<int64_t>(size - m_reportedSize.load(), INT32_MAX));
    m_reportedSize = size;
    if (m_eventCallback)
        m_eventCallback(zq::md::MDT_ReadBytes, &bytes, sizeof(bytes), m_eventUser);
}

bool HlsDemuxer::ensureResource(const std::string& id, HlsFileType type, const std::string& url, int64_t offset,
                                int64_t length)
{
    // Under m_mutex.
    Resource& resource = m_resources[id];
    if (resource.state == 2 || resource.state == 1 || resource.state == 4)
        return resource.state == 2;
    if (resource.retryAt > nowMs())
        return false;
    if (!HlsIsFetchableUrl(url)) {
        MediaLog("%s, not fetched:%s", "downTsSchedule", RedactUrl(url).c_str());
        resource.state = 4;
        return false;
    }
    struct Body {
        std::vector<uint8_t> bytes;
    };
    auto body = std::make_shared<Body>();
    HlsHttpRequest request;
    request.url = url;
    request.rangeOffset = offset;
    request.rangeLength = length;
    request.maxBytes = type == HLS_FILE_KEY ? 16 : m_limits.maxInitBytes;
    resource.state = 1;
    resource.transfer = m_client->start(request, [this, body, id, type](const HlsHttpProgress& p) {
        if (p.data && p.len)
            body->bytes.insert(body->bytes.end(), p.data, p.data + p.len);
        if (!p.finished)
            return;
        const bool ok = p.ok && (type != HLS_FILE_KEY || body->bytes.size() == 16);
        const int status = p.status;
        m_tasks->queueTask([this, body, id, ok, status, type] {
            std::lock_guard<std::mutex> guard(m_mutex);
            Resource& r = m_resources[id];
            r.transfer = 0;
            if (ok) {
                // Keys stay in memory only.
                r.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(body->bytes));
                r.state = 2;
                return;
            }
            MediaLog("%s, %s failed,status:%d", "onDownloadContextFailed", type == HLS_FILE_KEY ? "key" : "init",
                     status);
            ++r.attempts;
            const bool again = r.attempts < m_limits.maxAttempts && retryable(status) && status != 200;
            r.state = again ? 0 : 4;
            r.retryAt = nowMs() + (static_cast<int64_t>(m_limits.retryBaseMs) << (r.attempts - 1));
        });
    });
    return false;
}

bool HlsDemuxer::ensureResources(TsFileContext* segment)
{
    // Under m_mutex. False while a key or init section is still on its way; a segment whose key or init
    // section cannot be had is given up.
    const HlsKeyInfo& key = segment->info.key;
    bool ready = true;
    if (key.method == "AES-128") {
        const std::string id = "key:" + key.uri;
        ready = ensureResource(id, HLS_FILE_KEY, key.uri, -1, -1) && ready;
        if (m_resources[id].state == 4)
            segment->state = 4;
    } else if (key.method != "NONE") {
        MediaLog("%s, key method %s not supported", "downTsSchedule", key.method.c_str());
        segment->state = 4;
        return false;
    }
    if (!segment->info.mapUri.empty()) {
        const std::string id = "map:" + segment->info.mapUri + "@" + std::to_string(segment->info.mapOffset) + "+" +
                               std::to_string(segment->info.mapLength);
        ready = ensureResource(id, HLS_FILE_INIT, segment->info.mapUri, segment->info.mapOffset,
                               segment->info.mapLength) &&
                ready;
        if (m_resources[id].state == 4)
            segment->state = 4;
    }
    if (segment->state == 4) {
        MediaLog("%s, segment %d given up: its key or init section cannot be had", "downTsSchedule",
                 segment->index);
        return false;
    }
    return ready;
}

void HlsDemuxer::pauseCurrentDownloadingFile()
{
    // Under m_mutex.
    if (!m_downloading)
        return;
    m_client->setPaused(m_downloading->transfer, true);
    m_downloading->state = 3;
    m_downloading = nullptr;
}

bool HlsDemuxer::downTsSchedule()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_segments.empty() || m_closed)
        return false;
    auto pending = [](const TsFileContext* s) { return s->state != 2 && s->state != 4; };
    TsFileContext* target = nullptr;
    if (m_current) {
        for (auto it = m_segments.find(m_current->index); it != m_segments.end() && !target; ++it)
            if (pending(it->second.get()))
                target = it->second.get();
    }
    if (!target) {
        for (auto& [index, segment] : m_segments)
            if (pending(segment.get())) {
                target = segment.get();
                break;
            }
    }
    if (!target) {
        if (!m_live || m_endList) {
            m_downloadComplete = true;
            MediaLog("%s,download complete", "downTsSchedule");
            return true;
        }
        return false;
    }
    if (m_downloading == target)
        return false;
    // The segment being read comes first; one further ahead waits while the cache is full.
    const bool forReading = target == m_current;
    if (!forReading && m_cacheBytes >= m_limits.maxCacheBytes)
        return false;
    if (m_downloading) {
        if (!forReading)
            return false;
        pauseCurrentDownloadingFile();
    }
    if (target->state == 3) {
        m_client->setPaused(target->transfer, false);
        target->state = 1;
        m_downloading = target;
        return false;
    }
    if (target->retryAt > nowMs() || !ensureResources(target))
        return false;
    downloadTsFile(target);
    return false;
}

void HlsDemuxer::downloadTsFile(TsFileContext* segment)
{
    // Under m_mutex.
    if (!HlsIsFetchableUrl(segment->info.uri)) {
        MediaLog("%s, not fetched:%s", "downloadTsFile", RedactUrl(segment->info.uri).c_str());
        segment->state = 4;
        return;
    }
    const HlsKeyInfo& key = segment->info.key;
    segment->decryptor.reset();
    if (key.method == "AES-128") {
        const auto& bytes = m_resources["key:" + key.uri].bytes;
        uint8_t iv[16];
        if (key.hasIv)
            std::memcpy(iv, key.iv, 16);
        else
            HlsDecryptor::sequenceIv(segment->info.sequence, iv);
        segment->decryptor = std::make_unique<HlsDecryptor>(bytes->data(), iv);
    }
    segment->init.reset();
    if (!segment->info.mapUri.empty())
        segment->init = m_resources["map:" + segment->info.mapUri + "@" + std::to_string(segment->info.mapOffset) +
                                    "+" + std::to_string(segment->info.mapLength)]
                            .bytes;
    segment->started = false;
    segment->writeFailed = false;
    segment->decryptFailed = false;
    segment->downloaded = 0;
    segment->received = 0;
    segment->state = 1;
    HlsHttpRequest request;
    request.url = segment->info.uri;
    request.rangeOffset = segment->info.rangeOffset;
    request.rangeLength = segment->info.rangeLength;
    request.maxBytes = m_limits.maxSegmentBytes;
    m_downloading = segment;
    // The transfer may end before start() returns its id: its completion is matched by this attempt's number.
    const uint64_t generation = ++segment->generation;
    segment->transfer = m_client->start(request, [this, segment, generation](const HlsHttpProgress& p) {
        onSegmentProgress(segment, generation, p);
    });
    MediaLog("%s,context:%p,url:%s", "downloadTsFile", static_cast<void*>(segment),
             RedactUrl(segment->info.uri).c_str());
}

void HlsDemuxer::onSegmentProgress(TsFileContext* segment, uint64_t generation, const HlsHttpProgress& p)
{
    // Client thread: the segment stays alive until its transfer is cancelled.
    if (p.data && p.len) {
        if (!segment->started) {
            segment->started = true;
            segment->writeFd = m_cache.openForWrite(segment->localName);
            if (segment->writeFd < 0) {
                MediaLog("%s, create file %s fail", "truncateFile", segment->localName.c_str());
                segment->writeFailed = true;
            }
            segment->totalSize = p.total;
            segment->skip = 0;
            segment->keep = -1;
            if (p.status == 200 && segment->info.rangeOffset >= 0) {
                // The server ignored the range: take the wanted bytes out of the whole answer.
                segment->skip = segment->info.rangeOffset;
                segment->keep = segment->info.rangeLength;
            }
            if (segment->init && !segment->writeFailed) {
                if (writeAllAt(segment->writeFd, segment->init->data(), segment->init->size(), 0))
                    segment->downloaded = static_cast<int64_t>(segment->init->size());
                else
                    segment->writeFailed = true;
            }
        }
        m_sizeDownloaded += static_cast<int64_t>(p.len);
        const uint8_t* data = p.data;
        size_t len = p.len;
        const size_t skipped = static_cast<size_t>(std::min<int64_t>(segment->skip, static_cast<int64_t>(len)));
        segment->skip -= static_cast<int64_t>(skipped);
        data += skipped;
        len -= skipped;
        if (segment->keep >= 0) {
            len = static_cast<size_t>(std::min<int64_t>(segment->keep, static_cast<int64_t>(len)));
            segment->keep -= static_cast<int64_t>(len);
        }
        segment->received += static_cast<int64_t>(len);
        if (!segment->writeFailed && len > 0) {
            std::vector<uint8_t> plain;
            const uint8_t* out = data;
            size_t outLen = len;
            if (segment->decryptor) {
                segment->decryptor->feed(data, len, plain);
                out = plain.data();
                outLen = plain.size();
            }
            if (outLen > 0) {
                if (writeAllAt(segment->writeFd, out, outLen, segment->downloaded))
                    segment->downloaded += static_cast<int64_t>(outLen);
                else
                    segment->writeFailed = true;
            }
        }
    }
    if (!p.finished)
        return;
    bool ok = p.ok && segment->started && !segment->writeFailed && segment->keep <= 0;
    if (ok && segment->decryptor) {
        std::vector<uint8_t> rest;
        if (!segment->decryptor->finish(rest)) {
            MediaLog("%s, segment %d does not decrypt to valid padding: wrong key?", "decrypt", segment->index);
            segment->decryptFailed = true;
            ok = false;
        }
        if (ok && !rest.empty()) {
            if (writeAllAt(segment->writeFd, rest.data(), rest.size(), segment->downloaded))
                segment->downloaded += static_cast<int64_t>(rest.size());
            else
                ok = false;
        }
    }
    if (segment->writeFd >= 0) {
        if (ok && ::ftruncate(segment->writeFd, segment->downloaded) != 0)
            ok = false;
        ::close(segment->writeFd);
        segment->writeFd = -1;
    }
    const std::string why = ok ? std::string() : (p.error.empty() ? std::string("unusable body") : p.error);
    const int index = segment->index;
    m_tasks->queueTask([this, index, generation, ok, why] {
        TsFileContext* s = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_segments.find(index);
            if (it == m_segments.end() || it->second->generation != generation || it->second->transfer == 0)
                return;
            s = it->second.get();
        }
        if (ok)
            onDownloadContextComplete(s);
        else
            onDownloadContextFailed(s, why);
    });
}

void HlsDemuxer::onDownloadContextComplete(TsFileContext* segment)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    segment->state = 2;
    segment->transfer = 0;
    m_cacheBytes += segment->downloaded;
    if (m_downloading == segment)
        m_downloading = nullptr;
}

void HlsDemuxer::onDownloadContextFailed(TsFileContext* segment, const std::string& why)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    MediaLog("%s, context:%p,url:%s,%s", "onDownloadContextFailed", static_cast<void*>(segment),
             RedactUrl(segment->info.uri).c_str(), why.c_str());
    if (m_downloading == segment)
        m_downloading = nullptr;
    segment->transfer = 0;
    segment->downloaded = 0;
    segment->received = 0;
    ++segment->attempts;
    // A wrong key does not get better by asking again.
    if (segment->decryptFailed || segment->attempts >= m_limits.maxAttempts) {
        MediaLog("%s, segment %d given up after %d attempts", "onDownloadContextFailed", segment->index,
                 segment->attempts);
        segment->state = 4;
        return;
    }
    segment->state = 0;
    segment->retryAt = nowMs() + (static_cast<int64_t>(m_limits.retryBaseMs) << (segment->attempts - 1));
}

void HlsDemuxer::dropSegmentFile(TsFileContext* segment)
{
    // Under m_mutex; never the segment being read.
    if (segment->transfer) {
        m_client->cancel(segment->transfer);
        segment->transfer = 0;
        if (segment->writeFd >= 0) {
            ::close(segment->writeFd);
            segment->writeFd = -1;
        }
    }
    if (m_downloading == segment)
        m_downloading = nullptr;
    if (segment->state == 2)
        m_cacheBytes -= segment->downloaded;
    m_cache.remove(segment->localName);
    segment->downloaded = 0;
    segment->received = 0;
    if (segment->state != 4)
        segment->state = 0;
}

void HlsDemuxer::evictBehind()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    evictBehindLocked();
}

void HlsDemuxer::evictBehindLocked()
{
    if (!m_current)
        return;
    const int reading = m_current->index;
    if (m_live) {
        // Live segments behind the reader are not wanted again: they leave the list and the disk.
        while (!m_segments.empty() && m_segments.begin()->first < reading - kLiveSegmentsBehind) {
            TsFileContext* old = m_segments.begin()->second.get();
            dropSegmentFile(old);
            old->reader.close();
            m_segments.erase(m_segments.begin());
        }
        return;
    }
    for (auto it = m_segments.begin(); it != m_segments.end() && m_cacheBytes > m_limits.maxCacheBytes; ++it) {
        if (it->first >= reading)
            break;
        if (it->second->state == 2) {
            dropSegmentFile(it->second.get());
            m_downloadComplete = false;
        }
    }
}

void HlsDemuxer::updateCachingGraph()
{
    std::vector<std::pair<int64_t, int64_t>> ranges;
    int64_t total = 0;
    bool merged = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto& [index, segment] : m_segments) {
            int64_t end = segment->startMs;
            if (segment->state == 2) {
                end += segment->durationMs;
            } else if (segment->received > 0 && segment->totalSize > 0) {
                end += segment->durationMs * std::min<int64_t>(segment->received, segment->totalSize) /
                       segment->totalSize;
            } else {
                continue;
            }
            if (!ranges.empty() && segment->startMs >= ranges.back().first && segment->startMs <= ranges.back().second)
                ranges.back().second = std::max(ranges.back().second, end);
            else
                ranges.emplace_back(segment->startMs, end);
        }
        total = m_totalDurationMs;
        merged = m_downloadComplete && ranges.size() == 1;
    }
    const int32_t n = static_cast<int32_t>(ranges.size());
    std::vector<uint8_t> block(16 * static_cast<size_t>(n) + 28, 0);
    std::memcpy(block.data(), &n, 4);
    std::memcpy(block.data() + 4, &total, 8);
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(block.data() + 12 + 16 * i, &ranges[static_cast<size_t>(i)].first, 8);
        std::memcpy(block.data() + 20 + 16 * i, &ranges[static_cast<size_t>(i)].second, 8);
    }
    if (m_eventCallback) {
        m_eventCallback(zq::md::MDT_DownloadedRanges, block.data(), static_cast<int>(block.size()), m_eventUser);
        if (merged)
            m_eventCallback(zq::md::MDT_StreamFullyCached, nullptr, 0, m_eventUser);
    }
}

void HlsDemuxer::reloadLivePlaylist()
{
    if (m_reloading || nowMs() < m_nextReload)
        return;
    m_reloading = true;
    auto body = std::make_shared<std::string>();
    HlsHttpRequest request;
    request.url = m_url;
    request.maxBytes = m_limits.maxPlaylistBytes;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_reloadTransfer = m_client->start(request, [this, body](const HlsHttpProgress& p) {
        if (p.data && p.len)
            body->append(reinterpret_cast<const char*>(p.data), p.len);
        if (!p.finished)
            return;
        const bool ok = p.ok;
        m_tasks->queueTask([this, body, ok] {
            {
                std::lock_guard<std::mutex> g(m_mutex);
                m_reloadTransfer = 0;
            }
            m_reloading = false;
            if (!ok) {
                // A live stream whose playlist stays away has ended.
                if (++m_reloadFailures >= m_limits.maxAttempts) {
                    MediaLog("%s, live playlist lost, the stream ends", "reloadLivePlaylist");
                    std::lock_guard<std::mutex> g(m_mutex);
                    m_endList = true;
                }
                m_nextReload = nowMs() + m_targetDurationMs / 2;
                return;
            }
            m_reloadFailures = 0;
            const HlsPlaylist playlist = ParseHlsPlaylist(*body, m_url);
            if (playlist.master) {
                std::lock_guard<std::mutex> g(m_mutex);
                m_endList = true;
                return;
            }
            mergeLivePlaylist(playlist);
        });
    });
}

void HlsDemuxer::mergeLivePlaylist(const HlsPlaylist& playlist)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<HlsSegmentInfo> fresh;
    for (const HlsSegmentInfo& info : playlist.segments)
        if (info.sequence > m_lastSequence)
            fresh.push_back(info);
    if (playlist.targetDurationMs > 0)
        m_targetDurationMs = playlist.targetDurationMs;
    // A changed playlist is asked for again after the target duration, an unchanged one after half of it.
    m_nextReload = nowMs() + (fresh.empty() ? m_targetDurationMs / 2 : m_targetDurationMs);
    if (!fresh.empty()) {
        addSegments(fresh);
        m_downloadComplete = false;
        m_lastGrowth = nowMs();
    } else if (nowMs() - m_lastGrowth > std::max<int64_t>(kLiveStallTargets * m_targetDurationMs, kLiveStallMinMs)) {
        // A live playlist that stopped growing long ago has ended without saying so.
        MediaLog("%s, live playlist stopped growing, the stream ends", "reloadLivePlaylist");
        m_endList = true;
    }
    if (playlist.endList) {
        m_endList = true;
        MediaLog("%s, live stream ended", "reloadLivePlaylist");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading (demux thread)

HlsDemuxer::TsFileContext* HlsDemuxer::segmentAt(int index)
{
    // Under m_mutex.
    auto it = m_segments.find(index);
    return it == m_segments.end() ? nullptr : it->second.get();
}

bool HlsDemuxer::waitTsFile(TsFileContext* segment)
{
    bool triedOnce = false;
    while (!m_closed && !segment->reader.isOpen()) {
        const bool stop = stopWaiting();
        if (stop && triedOnce)
            return false;
        const int state = segment->state;
        if (state == 4)
            return false;
        const bool complete = state == 2;
        const bool encrypted = segment->info.key.method == "AES-128";
        const bool hasData = segment->received > 0;
        if (!stop && (!complete && (encrypted || !hasData))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        triedOnce = true;
        const int fd = m_cache.openForRead(segment->localName);
        if (fd >= 0) {
            HlsSegmentReader::Source source;
            source.available = [segment] { return segment->downloaded.load(); };
            source.complete = [this, segment] {
                const int s = segment->state;
                return s == 2 || s == 4 || m_closed.load();
            };
            source.stop = [this] { return stopWaiting(); };
            const int ret = segment->reader.open(fd, std::move(source));
            if (ret >= 0)
                return true;
            if (complete) {
                MediaLog("%s, segment %d cannot be read:%d", "waitTsFile", segment->index, ret);
                return false;
            }
        } else if (complete) {
            // Its file went away: it is fetched again.
            m_tasks->queueTask([this, index = segment->index] {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (TsFileContext* s = segmentAt(index); s && s->state == 2) {
                    m_cacheBytes -= s->downloaded;
                    s->state = 0;
                    s->downloaded = 0;
                    s->received = 0;
                    m_downloadComplete = false;
                }
            });
        }
        if (stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return segment->reader.isOpen();
}

bool HlsDemuxer::mapPacket(TsFileContext* segment, AVPacket* packet)
{
    AVFormatContext* reader = segment->reader.context();
    if (packet->stream_index < 0 || static_cast<unsigned>(packet->stream_index) >= reader->nb_streams ||
        static_cast<unsigned>(packet->stream_index) >= m_context->nb_streams)
        return false;
    const AVRational from = reader->streams[packet->stream_index]->time_base;
    const AVRational to = m_context->streams[packet->stream_index]->time_base;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts != AV_NOPTS_VALUE) {
        const int64_t us = av_rescale_q(ts, from, AVRational{1, 1000000});
        if (!m_originKnown) {
            m_originKnown = true;
            m_originUs = us - segment->startMs * 1000;
        }
        if (m_segmentFirstPacket != segment->index) {
            m_segmentFirstPacket = segment->index;
            // After a break in the times the segment is placed where the playlist says it starts.
            if (segment->chain && (segment->info.discontinuity || !m_chainOffsetValid)) {
                m_chainOffsetUs = m_originUs + segment->startMs * 1000 - us;
                m_chainOffsetValid = true;
            }
        }
    }
    const int64_t offset = segment->chain && m_chainOffsetValid ? av_rescale_q(m_chainOffsetUs, AVRational{1, 1000000}, to) : 0;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts = av_rescale_q(packet->pts, from, to) + offset;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts = av_rescale_q(packet->dts, from, to) + offset;
    if (packet->duration > 0)
        packet->duration = av_rescale_q(packet->duration, from, to);
    packet->pos = -1;
    return true;
}

int HlsDemuxer::readPakcet(AVPacket* packet)
{
    // The end stays the end until a seek: reading on would open the last segment again.
    if (m_ended)
        return AVERROR_EOF;
    m_eof = false;
    for (;;) {
        if (m_closed)
            return AVERROR_EXIT;
        TsFileContext* current = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            current = m_current;
        }
        if (!current) {
            m_eof = true;
            return AVERROR_EOF;
        }
        bool advance = m_currentDone;
        if (advance) {
            // Read to its end already: only the next segment is wanted.
        } else if (!waitTsFile(current)) {
            if (m_closed)
                return AVERROR_EXIT;
            const int state = current->state;
            if (state != 2 && state != 4)
                return AVERROR(EAGAIN);  // a newer seek waits
            MediaLog("%s, segment %d skipped", "readPakcet", current->index);
            advance = true;
        } else {
            const int ret = av_read_frame(current->reader.context(), packet);
            if (ret >= 0) {
                if (mapPacket(current, packet))
                    return 0;
                av_packet_unref(packet);
                continue;
            }
            if (ret == AVERROR_EXIT || (ret != AVERROR_EOF && stopWaiting() && !m_closed))
                return AVERROR(EAGAIN);
            current->reader.close();
            advance = true;
        }
        if (advance) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_currentDone = true;
            TsFileContext* next = segmentAt(current->index + 1);
            if (next) {
                m_current = next;
                m_currentDone = false;
                // What lies behind the reader leaves the cache as soon as the reader moves on.
                evictBehindLocked();
                continue;
            }
            if (m_live && !m_endList) {
                // The next live segment is not listed yet: a short pause keeps the callers' retries calm.
                m_mutex.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                m_mutex.lock();
                return AVERROR(EAGAIN);
            }
            m_eof = true;
            m_ended = true;
            return AVERROR_EOF;
        }
    }
}

int HlsDemuxer::seekPacket(int streamIndex, int64_t timestamp, int flags)
{
    if (m_live)
        return -1;
    int64_t targetUs = timestamp;
    if (streamIndex >= 0 && m_context && static_cast<unsigned>(streamIndex) < m_context->nb_streams)
        targetUs = av_rescale_q(timestamp, m_context->streams[streamIndex]->time_base, AVRational{1, 1000000});
    const int64_t relativeMs = (targetUs - (m_originKnown ? m_originUs : 0)) / 1000;
    TsFileContext* found = nullptr;
    TsFileContext* previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_segments.empty())
            return -1;
        for (auto& [index, segment] : m_segments) {
            if (segment->startMs <= relativeMs && relativeMs < segment->startMs + segment->durationMs) {
                found = segment.get();
                break;
            }
        }
        // Before the first segment's start lies the first segment.
        if (!found && relativeMs < 0)
            found = m_segments.begin()->second.get();
        if (!found)
            return -1;
        previous = m_current;
        m_current = found;
    }
    if (previous)
        previous->reader.close();
    found->reader.close();
    m_eof = false;
    m_ended = false;
    m_currentDone = false;
    m_segmentFirstPacket = -1;
    if (found->chain)
        m_chainOffsetValid = false;
    if (!waitTsFile(found))
        return found->state == 4 ? 0 : -1;  // a lost segment is skipped by the next read
    if (found->chain || found->state != 2)
        return 0;  // read from the segment's start; the decoder skips up to the target
    const int ret = av_seek_frame(found->reader.context(), -1, targetUs, flags | AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        found->reader.close();
        return waitTsFile(found) ? 0 : -1;
    }
    return 0;
}

int HlsDemuxer::readPacketThunk(AVFormatContext* context, AVPacket* packet)
{
    return static_cast<HlsDemuxer*>(context->opaque)->readPakcet(packet);
}

int HlsDemuxer::seekPacketThunk(AVFormatContext* context, int streamIndex, int64_t timestamp, int flags)
{
    return static_cast<HlsDemuxer*>(context->opaque)->seekPacket(streamIndex, timestamp, flags);
}
