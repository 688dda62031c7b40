// The HLS demuxer's working thread: the scheduler, segment, key and init transfers, the cache's bounds,
// live reloads and the cached-range and download-rate events.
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
