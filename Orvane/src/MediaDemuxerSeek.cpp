// Buffering decision, end of play, the seek pipeline, packet validation and audio track switching.
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "MediaDemuxer.h"
#include "siu/GlobalLock.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

int MediaDemuxer::audioBufferLength(SafeMap& map)
{
    const int index = m_audioStreamIndex;
    if (index < 0)
        return 0;
    PacketList* queue = map.find(index);
    return queue ? queue->timeLength() : 0;
}

void MediaDemuxer::dispatchAudioEofState(int state)
{
    const bool set = m_status.hasFlag(MDS_AUDIO_SOURCE_EOF);
    if (set == (state != 0))
        return;
    MediaLog("%s MDS_AUDIO_SOURCE_EOF:%d", "dispatchAudioEofState", state);
    m_status.setFlag(MDS_AUDIO_SOURCE_EOF, state != 0);
    int32_t value = state;
    callbackEvents(zq::md::MDT_AudioSourceEof, &value, sizeof(value));
}

bool MediaDemuxer::canStopBuffering(int limit)
{
    int32_t status = m_status.value();
    if (status & MDS_DEMUX_EOF)
        return true;
    SafeMap* map = m_audioListsInUse.load();
    const int v = m_videoPackets.timeLength();
    int a = audioBufferLength(*map);
    const int maxBuffering = m_options.maxBufferingTime;
    bool awaited = m_audioStreamIndex >= 0;
    if (std::max(v, a) >= 2 * maxBuffering && v >= a && !(status & MDS_VIDEO_FRAME_DECODED))
        awaited = false;
    else if (a == 0 && (status & MDS_AUDIO_SOURCE_EOF))
        awaited = false;
    dispatchAudioEofState(awaited ? 0 : 1);

    if ((status & MDS_DYNAMIC_ADDED_AUDIO_STREAM) && a == 0) {
        int found = -1;
        int length = 0;
        m_audioPacketLists.forEach([&](int index, PacketList* queue) {
            if (queue->timeLength() >= limit) {
                found = index;
                length = queue->timeLength();
                return true;
            }
            return false;
        });
        if (found >= 0 && found != m_audioStreamIndex) {
            MediaLog("%s MDS_DYNAMIC_ADDED_AUDIO_STREAM change audio track from %d to %d", "canStopBuffering",
                     m_audioStreamIndex.load(), found);
            // Decode threads ask too: the switch itself always runs on the demux thread.
            m_demuxTasks->queueTask([this, found] { switchAudioTrack(found, ""); });
            a = length;
        }
    }
    status = m_status.value();
    const bool audioCounts =
        awaited && !(status & MDS_AUDIO_DECODE_FAILED) && (m_decodeFlags & zq::md::DECODE_AUDIO);
    const int delta = m_options.vaSyncDelta;
    const int audioTarget = limit + (delta < 0 ? -delta : 0);
    if (audioCounts ? a < audioTarget : v < limit)
        return false;
    if (!m_onlyAudio && v == 0 && !m_options.videoRenderStart)
        return false;
    m_status.unsetFlag(MDS_BUFFERING);
    return true;
}

void MediaDemuxer::beginBuffering()
{
    // Never once the source has ended: nothing would be read to end that buffering. A decode thread that
    // found its queue empty just before the end was read must not start it afterwards.
    if (!m_status.setFlagUnless(MDS_BUFFERING, MDS_DEMUX_EOF))
        return;
    callbackEvents(zq::md::MDT_BufferingStart, nullptr, 0);
}

void MediaDemuxer::handleBuffering(bool video)
{
    const int32_t status = m_status.value();
    if (!(status & MDS_DEMUX_EOF)) {
        if (!(status & MDS_BUFFERING) && !canStopBuffering(m_bufferingTarget))
            beginBuffering();
        return;
    }
    if (status & MDS_PLAY_ENDED)
        return;
    // The end comes from the host taking frames or from the decode threads taking packets (undecodable ones
    // give no frame): check again only once one of them moved.
    uint64_t progress = m_framesConsumed;
    progress += uint64_t(m_videoPackets.count() & 0xFFFF) << 32;
    if (SafeMap* lists = m_audioListsInUse.load(); lists && m_audioStreamIndex >= 0)
        if (const PacketList* queue = lists->find(m_audioStreamIndex))
            progress += uint64_t(queue->count() & 0xFFFF) << 48;
    if (m_endCheckedAt.exchange(progress) == progress)
        return;
    m_demuxTasks->queueTask([this, video] {
        if (!m_status.hasFlag(MDS_PACKET_DRAIN)) {
            m_status.setFlag(MDS_PACKET_DRAIN);
            MediaLog("handleBuffering,packet drain,type:%s", video ? "video" : "audio");
        }
        if (m_status.hasFlag(MDS_PLAY_ENDED))
            return;
        const int frames = readyVideoFrameCount();
        int audioFrames = 0;
        {
            std::lock_guard<std::mutex> guard(m_audioFramesMutex);
            audioFrames = static_cast<int>(m_audioFrames.size());
        }
        const int packets = m_videoPackets.count();
        // The video decoder may still hold delayed pictures after the last packet: they come first.
        // A source that ended before any video decoder started has no delayed pictures either.
        const bool videoDrained = m_onlyAudio || !(m_decodeFlags & zq::md::DECODE_VIDEO) || !m_video || m_video->drained;
        // Sound that runs on past the last picture is still queued as packets: it plays out first.
        int audioPackets = 0;
        // The sound decoder and the tempo changer may still hold the last sound after its last packet.
        bool audioDrained = true;
        SafeMap* lists = m_audioListsInUse.load();
        if (lists && m_audioStreamIndex >= 0 && (m_decodeFlags & zq::md::DECODE_AUDIO))
            if (const PacketList* queue = lists->find(m_audioStreamIndex)) {
                audioPackets = queue->count();
                audioDrained = !m_audioThread || !m_audio || m_audio->drained;
            }
        if (frames == 0 && audioFrames == 0 && packets == 0 && audioPackets == 0 && videoDrained && audioDrained) {
            MediaLog("handleBuffering, play ended, video packets:%d,frames:%d;audio frames:%d", packets, frames,
                     audioFrames);
            m_status.setFlag(MDS_PLAY_ENDED);
            callbackEvents(zq::md::MDT_PlayEnded, nullptr, 0);
        } else if (!video && audioFrames == 0) {
            dispatchAudioEofState(1);
        }
    });
}

namespace {
constexpr int64_t kBeforeStartUs = 1000000;

// A byte stream that cannot be read again from another place (an HTTP server without Range requests,
// a pipe): a seek would have to read it again from where it is, and backwards it cannot. A demuxer that
// finds its own places (HLS by segments, a plug-in's stream) seeks without it.
bool ByteStreamCannotSeek(const AVFormatContext* context, bool ownDemuxer)
{
    if (ownDemuxer || !context->pb || (context->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return false;
    const char* format = context->iformat ? context->iformat->name : nullptr;
    return !(format && (std::strstr(format, "hls") || std::strstr(format, "dash")));
}
}  // namespace

bool MediaDemuxer::checkPacketValid(AVPacket* packet)
{
    const int32_t status = m_status.value();
    if (!(status & (MDS_SEEKED | MDS_WAIT_FIRST_KEYFRAME)))
        return true;
    if (m_videoStreamIndex < 0) {
        m_status.unsetFlag(MDS_SEEKED | MDS_WAIT_FIRST_KEYFRAME);
        return true;
    }
    const bool isVideo = packet->stream_index == m_videoStreamIndex;
    if (isVideo) {
        const AVStream* stream = m_formatContext->streams[packet->stream_index];
        const int64_t t = PacketTimeMs(packet, stream->time_base);
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // A keyframe past the target skips frames just as well, so it steps back too.
        if ((status & MDS_SEEKED) && m_options.enableAccurateSeek && t != AV_NOPTS_VALUE && t > m_seekStartTime) {
            // Stepping back stops at the stream start: from there the first keyframe is all there is.
            if (!m_seekReachedStart) {
                MediaLog("%s pts:%lld > seek start:%lld", "checkPacketValid", static_cast<long long>(t),
                         static_cast<long long>(m_seekStartTime.load()));
                m_seekRequests.push_back(SeekContext{m_seekTargetTime - 10000, 1});
                // Counted like a host request, so the seek pass that consumes it leaves the count even.
                ++m_pendingSeeks;
                m_status.unsetFlag(MDS_QUERY_FIRST_SEEKED_FRAME);
                av_packet_free(&packet);
                return false;
            }
        }
        if (key) {
            m_status.unsetFlag(MDS_SEEKED | MDS_WAIT_FIRST_KEYFRAME);
            if (status & MDS_SEEKED)
                MediaLog("%s keyframe pts:%lld,seek start:%lld diff:%dms", "checkPacketValid",
                         static_cast<long long>(t), static_cast<long long>(m_seekStartTime.load()),
                         static_cast<int>(m_seekStartTime - t));
            if (m_packetsBeforeKeyframe > 1)
                MediaLog("%s, %d packets before the keyframe dropped", "checkPacketValid", m_packetsBeforeKeyframe);
            m_packetsBeforeKeyframe = 0;
        } else if (m_packetsBeforeKeyframe++ == 0) {
            // Only the first of them: a whole group of pictures may come before the keyframe.
            MediaLog("%s, packet pts:%lld not begin with keyframe", "checkPacketValid", static_cast<long long>(t));
        }
    }
    const int32_t now = m_status.value();
    const bool valid = isVideo ? !(now & (MDS_SEEKED | MDS_WAIT_FIRST_KEYFRAME)) : !(now & MDS_SEEKED);
    if (!valid)
        av_packet_free(&packet);
    return valid;
}

void MediaDemuxer::seekImpl()
{
    const int taken = static_cast<int>(m_seekRequests.size());
    if (taken == 0)
        return;
    if (!m_options.enableFastSeek && m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME))
        return;
    int result = -1;
    const bool byteStreamFixed =
        m_formatContext && ByteStreamCannotSeek(m_formatContext, m_hls != nullptr || m_demuxPlugins->hasStream());
    if (byteStreamFixed)
        MediaLog("%s, the source cannot seek: its bytes come in one pass", "seekImpl");
    if (m_formatContext && m_formatContext->pb && m_formatContext->duration > 0 && !byteStreamFixed) {
        m_status.setFlag(MDS_SEEKING);
        m_thumbnail.setPaused(true);
        const SeekContext request = m_seekRequests.back();
        m_seekRequests.clear();
        MediaLog("begin seek,time:%lldms", static_cast<long long>(request.time));
        const int64_t startMs = FirstStreamStartMs(m_formatContext);
        const int64_t time = std::max(request.time, startMs);
        int64_t timeUs = time * 1000;
        // To the start: a second before every stream's start. A search by decode time (MPEG-TS) for the
        // first picture's presentation time lands past that picture, whose decode time lies before it.
        if (request.time <= startMs) {
            if (m_formatContext->start_time != AV_NOPTS_VALUE)
                timeUs = std::min(timeUs, m_formatContext->start_time);
            timeUs -= kBeforeStartUs;
        }
        // A demuxer plug-in that seeks itself answers with a non-zero low byte.
        const int64_t byPlugin = m_demuxPlugins->seekStream(time);
        if (byPlugin & 0xff)
            result = 1;
        else
            result = av_seek_frame(m_formatContext, -1, timeUs, AVSEEK_FLAG_BACKWARD);
        if (result < 0 && time <= startMs) {
            // Nothing lies before the first keyframe: take the stream from its start.
            result = av_seek_frame(m_formatContext, -1, timeUs, 0);
        }
        m_demuxPlugins->seekCompleted(result);
        MediaLog("end seek");
        if (result < 0) {
            MediaLog("%s, seek failed", "seekImpl");
        } else {
            m_status.unsetFlag(MDS_DEMUX_EOF);
            m_status.setFlag(MDS_SEEKED);
            m_packetsBeforeKeyframe = 0;
            if (request.mode == 0) {
                m_seekStartTime = request.time;
                m_seekReachedStart = false;
            }
            m_seekTargetTime = request.time;
            if (request.time <= startMs)
                m_seekReachedStart = true;
            m_readFailures = 0;
            m_readRetryAt = 0;
            m_readFailureReported = false;
            m_lastReadEndTime = 0;
            // The new place starts playing as soon as a little of it is queued, as at open.
            m_bufferingTarget = kStartBufferingMs;
            if (m_readingTrackSource)
                m_readingTrackSource->seek(adjustTime(time, m_formatContext, m_readingTrackSource->format()));
            onSeekSuccessed();
            m_mediaPlugins->onSeek(request.time * 1000);
        }
        m_status.unsetFlag(MDS_SEEKING);
        m_thumbnail.setPaused(false);
    } else {
        m_seekRequests.clear();
    }
    if (result < 0 || m_onlyAudio) {
        int32_t value = result;
        callbackEvents(zq::md::MDT_SeekCompleted, &value, sizeof(value));
    }
    m_pendingSeeks -= taken;
    // The video thread holds its packets while a seek is pending: it goes on when none is left.
    wakeThreads();
}

void MediaDemuxer::onSeekSuccessed()
{
    if (m_videoThreadRunning) {
        m_status.setFlag(MDS_QUERY_FIRST_SEEKED_FRAME | MDS_SEEK_FLUSH_PENDING);
        m_videoTasks->queueTask([this] { flushVideoForSeek(); });
    } else {
        MediaLog("%s,no video thread", "onSeekSuccessed");
        int32_t value = 1;
        callbackEvents(zq::md::MDT_SeekCompleted, &value, sizeof(value));
    }
    if (m_audioThreadRunning) {
        // Reading waits for this flush, so no packet of the new position is thrown away with the old ones.
        ++m_audioFlushPending;
        m_audioTasks->queueTask([this] { flushAudioForSeek(); });
    }
}

void MediaDemuxer::switchAudioTrack(int index, const std::string& path)
{
    AudioTrackSource* file = path.empty() ? nullptr : m_trackSources.find(path);
    int resulting = m_audioStreamIndex;
    SafeMap* lists = &m_audioPacketLists;
    AVFormatContext* format = m_formatContext;
    if (file) {
        m_trackSources.switchAudioTrack(path.c_str(), index);
        resulting = file->selectedStream();
        lists = &file->queues();
        format = file->format();
        MediaLog("%s, path:%s, track:%d", "switchAudioTrack", path.c_str(), resulting);
        if (file != m_readingTrackSource) {
            int64_t now = std::max(m_audioClock.load(), m_lastVideoTime.load());
            if (m_status.hasFlag(MDS_SEEKED) || m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME)) {
                MediaLog("%s, seeking not complete, seeking time:%lld, max playing time:%lld", "switchAudioTrack",
                         static_cast<long long>(m_seekStartTime.load()), static_cast<long long>(now));
                now = m_seekStartTime;
            }
            file->syncToTime(adjustTime(now, m_formatContext, format));
        }
        m_readingTrackSource = file;
    } else {
        MediaLog("%s, MDO_SELECT_AUDIO_TRACK, value:%d", "switchAudioTrack", index);
        if (m_audioPacketLists.contains(index)) {
            resulting = index;
        } else {
            MediaLog("%s, MDO_SELECT_AUDIO_TRACK, value:%d invalid", "switchAudioTrack", index);
            // The index is kept, and so is the source the audio comes from.
            if (m_readingTrackSource) {
                lists = &m_readingTrackSource->queues();
                format = m_readingTrackSource->format();
                file = m_readingTrackSource;
            }
        }
        if (!file) {
            m_readingTrackSource = nullptr;
            m_trackSources.setCurrent(nullptr);
        }
    }
    if (resulting < 0)
        return;
    m_audioTasks->queueTask([this, resulting, lists, format, file] {
        m_audioStreamIndex.exchange(resulting);
        m_audioListsInUse = lists;
        m_audioFormatInUse = format;
        m_audioSourceInUse = file;
    });
    if (!m_audioThreadRunning)
        startAudioThread();
}

void MediaDemuxer::selectAudioTrack(int streamIndex)
{
    switchAudioTrack(streamIndex, "");
}

void MediaDemuxer::dropAudioPackets(PacketList& queue, int64_t ms, AVFormatContext* context)
{
    const int64_t shift = context == m_formatContext ? 0 : FirstStreamStartMs(m_formatContext) - FirstStreamStartMs(context);
    AVPacket* first = queue.front();
    if (!first)
        return;
    const AVRational tb = queue.timeBase();
    const int64_t firstMs = PacketTimeMs(first, tb);
    if (firstMs == AV_NOPTS_VALUE || firstMs + shift >= ms)
        return;
    queue.forEach([&](AVPacket* packet) {
        const int64_t t = PacketTimeMs(packet, tb);
        if (t == AV_NOPTS_VALUE || t + shift >= ms)
            return FER_STOP;
        AVPacket* drop = packet;
        av_packet_free(&drop);
        return FER_UNLINK_CONTINUE;
    });
}
