// Reading one packet at a time: stream discovery, codec set-up, queueing, read-rate and read failures.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "MediaDemuxer.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

namespace {

// Consecutive read errors, none of them the end, after which the source counts as broken: with the growing
// pauses between them about three seconds of failing.
constexpr int kMaxConsecutiveReadFailures = 20;
constexpr int32_t kReadDeadlineMs = 60000;

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AVCodecContext* MediaDemuxer::openCodecContext(int streamIndex, int threads, const char* kind, bool pooledPictures)
{
    AVStream* stream = m_formatContext->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    int ret = avcodec_parameters_to_context(context, stream->codecpar);
    if (ret >= 0) {
        context->pkt_timebase = stream->time_base;
        // 0 is the codec library's own choice from the processor count, as its command line means it.
        if (threads >= 0)
            context->thread_count = threads;
        if (pooledPictures)
            PictureBufferPool::install(context, &MediaDemuxer::AVCodecGetPooledBuffer, this);
        ret = avcodec_open2(context, codec, nullptr);
    }
    if (ret < 0) {
        MediaLog("%s,avcodec_open2 ret:%d,fail,%s codec id:%d", "demuxStream", ret, kind,
                 static_cast<int>(stream->codecpar->codec_id));
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

bool MediaDemuxer::findVideoStream()
{
    const int index = GetDefaultVideoStream(m_formatContext);
    if (index < 0) {
        m_noVideo = true;
        // Without a picture the source plays as audio only.
        m_onlyAudio = true;
        return false;
    }
    // The automatic count (0) becomes one for this picture size; a later adaptation starts from it.
    if (m_options.videoDecodeThreadNum <= 0) {
        const AVStream* stream = m_formatContext->streams[index];
        const AVCodecParameters* par = stream->codecpar;
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        const int threads = AutoVideoDecodeThreads(par->width, par->height, fps,
                                                   static_cast<int>(std::thread::hardware_concurrency()));
        m_options.videoDecodeThreadNum = threads;
        m_videoThreadsAutomatic = true;
        if (m_options.maxVideoDecodeThreadNum < threads)
            m_options.maxVideoDecodeThreadNum = threads;
        MediaLog("%s, automatic video decode threads:%d for %dx%d at %.2f/s", "demuxStream", threads, par->width,
                 par->height, fps);
    }
    AVCodecContext* context = openCodecContext(index, m_options.videoDecodeThreadNum, "video", true);
    if (!context)
        return false;
    m_videoCodecContext = context;
    m_videoStreamIndex = index;
    callbackEvents(zq::md::MDT_VideoStreamHeader, context->extradata, context->extradata ? context->extradata_size : 0);
    m_videoPackets.setTimeBase(m_formatContext->streams[index]->time_base);
    startVideoThread();
    m_status.unsetFlag(MDS_BEGIN_PLAY_SENT);
    MediaLog("%s, video stream id:%d, setup video decode thread", "demuxStream", index);
    return true;
}

bool MediaDemuxer::findAudioStream()
{
    int index = GetDefaultAudioStream(m_formatContext);
    if (index < 0 && m_formatContext->nb_streams >= 2) {
        for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
            if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                index = static_cast<int>(i);
                MediaLog("%s, found audio stream idx:%d\n", "demuxStream", index);
                break;
            }
        }
    }
    if (index < 0)
        return false;
    // The audio thread opens the decoder of whichever track is selected; a missing one fails decoding there.
    const AVCodecParameters* par = m_formatContext->streams[index]->codecpar;
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        const AVStream* stream = m_formatContext->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !m_audioPacketLists.contains(static_cast<int>(i)))
            m_audioPacketLists.safeAdd(static_cast<int>(i), new PacketList(stream->time_base));
    }
    m_audioStreamIndex = index;
    callbackEvents(zq::md::MDT_AudioStreamHeader, par->extradata, par->extradata ? par->extradata_size : 0);
    startAudioThread();
    enumAudioTracks(m_formatContext);
    MediaLog("%s, audio stream id:%d, setup audio decode thread", "demuxStream", index);
    return true;
}

bool MediaDemuxer::demuxOnce()
{
    return demuxStream();
}

bool MediaDemuxer::eofReached(int error)
{
    // Only ffmpeg's own end of file can be the end, and only once a demuxer plug-in's data is exhausted too
    // (a plug-in that still downloads answers false: nothing was read this time); with the HLS demuxer it
    // decides whether it is.
    if (error != AVERROR_EOF || !m_demuxPlugins->isBufferEOF())
        return false;
    if (m_hls && m_formatContext && m_formatContext->pb && m_formatContext->pb->seekable)
        return hlsEofReached();
    return true;
}

int MediaDemuxer::readRetryDelayMs() const
{
    const int failures = std::clamp(m_readFailures, 1, 16);
    return std::min(kReadRetryMaxMs, kReadRetryFirstMs << (failures - 1));
}

void MediaDemuxer::reportReadFailure(int error)
{
    if (error == AVERROR(EAGAIN))
        return;
    ++m_readFailures;
    // A read that ran into its deadline has already waited long enough to count as broken.
    const bool deadlinePassed = m_status.hasFlag(MDS_OPEN_TIMEOUT) && !m_status.hasFlag(MDS_EXIT);
    if (m_readFailureReported || (m_readFailures < kMaxConsecutiveReadFailures && !deadlinePassed))
        return;
    m_readFailureReported = true;
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(error, text, sizeof(text));
    MediaLog("%s, read failed %d times in a row, err:%d(%s), play failed", "demuxStream", m_readFailures, error, text);
    const bool wasBuffering = m_status.hasFlag(MDS_BUFFERING);
    // Reading stops as at the end, so the queued media still plays out and the threads settle.
    m_status.setFlag(MDS_DEMUX_EOF);
    m_status.unsetFlag(MDS_BUFFERING);
    if (wasBuffering)
        callbackEvents(zq::md::MDT_BufferingEnd, nullptr, 0);
    int32_t value = error;
    callbackEvents(zq::md::MDT_PlayFailed, &value, sizeof(value));
    endWithoutDecoders();
}

void MediaDemuxer::endWithoutDecoders()
{
    if (m_videoThread || m_audioThread)
        return;
    MediaLog("%s, play ended, no stream was decoded", "demuxStream");
    m_status.setFlag(MDS_PLAY_ENDED);
    callbackEvents(zq::md::MDT_PlayEnded, nullptr, 0);
}

bool MediaDemuxer::endsEarly()
{
    const AVFormatContext* context = m_formatContext;
    // Only a duration the container states is trusted; a bit-rate estimate may be far off.
    if (!context->pb || !(context->pb->seekable & AVIO_SEEKABLE_NORMAL) || context->duration <= 0 ||
        context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return false;
    const int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time / 1000;
    const int64_t duration = context->duration / 1000;
    // A tenth of the duration allows for a container that states a little more than its packets cover; a short
    // clip cut to nothing must still count as cut, so the floor is small.
    const int64_t margin = std::max<int64_t>(250, duration / 10);
    if (m_lastReadEndTime - start + margin >= duration)
        return false;
    MediaLog("%s, source ends at %lldms of %lldms, truncated", "demuxStream",
             static_cast<long long>(m_lastReadEndTime - start), static_cast<long long>(duration));
    return true;
}

bool MediaDemuxer::demuxStream()
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    restartDeadline(kReadDeadlineMs);
    // The open demuxer plug-in fills the packet, or lets ffmpeg read it.
    int ret = m_demuxPlugins->readStream(packet);
    if (ret != 0)
        ret = av_read_frame(m_formatContext, packet);
    m_readFailedLast = ret < 0 && !eofReached(ret);
    if (ret < 0) {
        av_packet_free(&packet);
        if (eofReached(ret)) {
            m_readFailures = 0;
            if (!m_status.hasFlag(MDS_DEMUX_EOF) && !m_readFailureReported && endsEarly()) {
                // A file cut short ends like any other, but the host hears that it failed.
                m_readFailureReported = true;
                int32_t value = ret;
                callbackEvents(zq::md::MDT_PlayFailed, &value, sizeof(value));
            }
            const bool newEnd = !m_status.hasFlag(MDS_DEMUX_EOF);
            if (newEnd) {
                callbackEvents(zq::md::MDT_BufferingEnd, nullptr, 0);
                callbackEvents(zq::md::MDT_DemuxEof, nullptr, 0);
                MediaLog("%s,eof", "demuxStream");
            }
            m_status.setFlag(MDS_DEMUX_EOF);
            m_status.unsetFlag(MDS_BUFFERING);
            if (newEnd)
                endWithoutDecoders();
        } else if (ret != AVERROR_EOF) {
            reportReadFailure(ret);
        }
        // An end of file that is not the end (a demuxer plug-in still expects data) only means nothing came this time.
        return false;
    }
    m_readFailures = 0;
    m_readFailureReported = false;
    m_status.unsetFlag(MDS_DEMUX_EOF | MDS_PLAY_ENDED | MDS_PACKET_DRAIN);
    m_endCheckedAt = UINT64_MAX;
    if (packet->stream_index >= 0 && static_cast<unsigned>(packet->stream_index) < m_formatContext->nb_streams) {
        const AVStream* stream = m_formatContext->streams[packet->stream_index];
        const int64_t t = PacketTimeMs(packet, stream->time_base);
        if (t != AV_NOPTS_VALUE) {
            const int64_t end = t + av_rescale_q(packet->duration, stream->time_base, AVRational{1, 1000});
            m_lastReadEndTime = std::max(m_lastReadEndTime, end);
        }
    }

    if (m_videoStreamIndex < 0 && !m_noVideo)
        findVideoStream();
    if (m_noVideo && !m_status.hasFlag(MDS_BEGIN_PLAY_SENT)) {
        m_status.setFlag(MDS_BEGIN_PLAY_SENT);
        callbackEvents(zq::md::MDT_BeginPlay, nullptr, 0);
    }
    if (m_audioStreamIndex < 0)
        findAudioStream();

    if (!checkPacketValid(packet))
        return true;
    m_demuxPlugins->onRead(packet);
    m_mediaPlugins->onReadPacket(packet);
    queuePacket(packet);
    return true;
}

void MediaDemuxer::queuePacket(AVPacket* packet)
{
    const int index = packet->stream_index;
    if (index == m_videoStreamIndex) {
        // A stream whose decoding is switched off keeps no packets beyond what the drop rules trim.
        m_videoPackets.push_back(packet);
        wakeThreads();
        return;
    }
    if (PacketList* queue = m_audioPacketLists.find(index)) {
        queue->push_back(packet);
        wakeThreads();
        return;
    }
    if (index >= 0 && static_cast<unsigned>(index) < m_formatContext->nb_streams) {
        AVStream* stream = m_formatContext->streams[index];
        const AVCodecParameters* par = stream->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioPacketLists.safeAdd(index, new PacketList(stream->time_base));
            MediaLog("%s,new audio stream:%d,sample rate:%d,channels:%d,layout:%d,id:%d", "demuxStream", index,
                     par->sample_rate, par->ch_layout.nb_channels,
                     static_cast<int>(par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par->ch_layout.u.mask : 0),
                     static_cast<int>(par->codec_id));
            m_status.setFlag(MDS_DYNAMIC_ADDED_AUDIO_STREAM);
            // The packet that revealed the stream only makes its queue; the stream's packets start with the next.
            av_packet_free(&packet);
            return;
        }
    }
    av_packet_free(&packet);
}

void MediaDemuxer::onDemuxing()
{
    const int64_t now = steadyMs();
    if (now - m_lastReadRateTime > 1000) {
        // The HLS demuxer reports its download rate itself.
        if (m_formatContext && m_formatContext->pb && !m_hls) {
            const int64_t position = avio_tell(m_formatContext->pb);
            int32_t advanced = static_cast<int32_t>(position - m_lastReadPosition);
            callbackEvents(zq::md::MDT_ReadBytes, &advanced, sizeof(advanced));
            m_lastReadPosition = position;
        }
        m_lastReadRateTime = now;
    }
    if (m_status.hasFlag(MDS_BUFFERING) && canStopBuffering(m_bufferingTarget) && !m_status.hasFlag(MDS_BUFFERING)) {
        callbackEvents(zq::md::MDT_BufferingEnd, nullptr, 0);
        // Before a seek's first picture a dry queue is the decoder outrunning the reader: refill only a little.
        if (!m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME))
            m_bufferingTarget = m_options.maxBufferingTime.load();
    }
}
