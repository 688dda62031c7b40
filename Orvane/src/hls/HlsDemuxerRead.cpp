// The HLS demuxer's reading side on the demux thread: waiting for segments, packets, seeking.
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
