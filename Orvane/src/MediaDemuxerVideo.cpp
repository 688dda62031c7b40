// The video decode thread: packet choice, late-packet dropping, software decoding and frame hand-over.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include "MediaDemuxer.h"
#include "VideoFrameOutput.h"
#include "ZQPixelBuffer.h"
#include "framemanager/NameValuePair.h"
#include "util/Bitstream.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int64_t MediaDemuxer::videoPacketTime(const AVPacket* packet) const
{
    // Milliseconds to the nearest, as every other time of the stream (a 30 fps frame at 66.7 ms is at 67).
    const AVRational tb = m_formatContext->streams[m_videoStreamIndex]->time_base;
    if (packet->dts != AV_NOPTS_VALUE)
        return av_rescale_q(packet->dts, tb, AVRational{1, 1000});
    const int64_t last = m_lastVideoTime;
    if (packet->pts == AV_NOPTS_VALUE)
        return last;
    return std::max<int64_t>(av_rescale_q(packet->pts, tb, AVRational{1, 1000}), last);
}

int64_t MediaDemuxer::videoFrameTime(const AVFrame* frame) const
{
    const AVRational tb = m_formatContext->streams[m_videoStreamIndex]->time_base;
    const int64_t t = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (t == AV_NOPTS_VALUE)
        return m_lastVideoTime;
    return av_rescale_q(t, tb, AVRational{1, 1000});
}

void MediaDemuxer::setExternalDecoder(const IDecoder* decoder)
{
    if (decoder)
        m_decoder = *decoder;
    else
        m_decoder = IDecoder{&defaultSendPacket, &defaultReceiveFrame, &defaultFlush};
}

void MediaDemuxer::videoDecodeThread()
{
    try {
        if (!m_video)
            m_video = std::make_unique<VideoThreadState>();
        VideoThreadState& st = *m_video;
        st.wallStart = st.lastFpsReport = steadyMs();
        st.flagsSnapshot = m_decodeFlags;
        st.frame = av_frame_alloc();
        st.gop.setTimeBase(m_formatContext->streams[m_videoStreamIndex]->time_base);
        if (m_videoCodecContext->width > 0 && m_videoCodecContext->height > 0) {
            monitorResolution();
            m_videoPixelFormat = m_videoCodecContext->pix_fmt;
            st.pixelFormatKnown = true;
        } else {
            MediaLog("%s,not got video size before decoding", "videoDecodeThread");
        }
        st.beginPlaySent = false;
        notifyBeginPlay();
        runDecodeLoop(*m_videoTasks, m_stopVideoThread, &MediaDemuxer::decodeVideoOnce);
    } catch (const std::exception& e) {
        MediaLog("%s, exception:%s", "videoDecodeThread", e.what());
    }
    if (m_video) {
        av_frame_free(&m_video->frame);
        m_video->gop.clear();
    }
    m_hardwareDecoder->destroy();
}

void MediaDemuxer::notifyBeginPlay()
{
    if (m_video->beginPlaySent)
        return;
    m_video->beginPlaySent = true;
    AVCodecContext* ctx = m_videoCodecContext;
    AVStream* stream = m_formatContext->streams[m_videoStreamIndex];
    VideoInfo info{};
    info.width = ctx->width;
    info.height = ctx->height;
    info.bitRate = static_cast<int32_t>(ctx->bit_rate & 0xffffffff);
    info.frameRate = getFramerate();
    if (m_formatContext->duration < -999)
        info.duration = stream->duration == AV_NOPTS_VALUE
                            ? 0
                            : stream->duration * stream->time_base.num * 1000 / stream->time_base.den;
    else
        info.duration = m_formatContext->duration / 1000;
    int bits = 8;
    if (YUVPlanerFormatToVideoFormat(static_cast<AVPixelFormat>(m_videoPixelFormat.load()), bits) < 0 || bits < 8)
        bits = 8;
    info.bitsPerChannel = bits;
    info.codecId = ctx->codec_id;
    info.startTime = stream->start_time == AV_NOPTS_VALUE
                         ? 0
                         : stream->start_time * stream->time_base.num * 1000 / stream->time_base.den;
    info.pixelFormat = m_videoPixelFormat;
    info.rotation = getRotation();
    if (info.rotation)
        MediaLog("%s, video rotate:%d\n", "notifyBeginPlay", info.rotation);
    info.vui = getVUIDescription();
    const auto aspect = GetVideoAspectRational(ctx);
    info.aspectNum = aspect.first;
    info.aspectDen = aspect.second;
    callbackEvents(zq::md::MDT_VideoInfo, &info, sizeof(info));
    callbackEvents(zq::md::MDT_BeginPlay, &info, sizeof(info));
}

int MediaDemuxer::getRotation()
{
    return StreamRotationDegrees(m_formatContext->streams[m_videoStreamIndex]);
}

float MediaDemuxer::getFramerate()
{
    const AVStream* stream = m_formatContext->streams[m_videoStreamIndex];
    if (stream->avg_frame_rate.den != 0)
        return static_cast<float>(stream->avg_frame_rate.num) / static_cast<float>(stream->avg_frame_rate.den);
    const AVCodecContext* ctx = m_videoCodecContext;
    const int64_t product = static_cast<int64_t>(ctx->time_base.num) * ctx->ticks_per_frame;
    if (product > 0)
        return static_cast<float>(ctx->time_base.den) / static_cast<float>(product);
    return 0.0f;
}

VUIDescription MediaDemuxer::getVUIDescription()
{
    const AVCodecContext* ctx = m_videoCodecContext;
    VUIDescription vui{0, 0, 0};
    switch (ctx->colorspace) {
    case AVCOL_SPC_BT709: vui.matrix = 2; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: vui.matrix = 1; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: vui.matrix = 3; break;
    default: break;
    }
    switch (ctx->color_primaries) {
    case AVCOL_PRI_BT709: vui.primaries = 3; break;
    case AVCOL_PRI_BT470BG: vui.primaries = 2; break;
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M: vui.primaries = 1; break;
    case AVCOL_PRI_BT2020: vui.primaries = 4; break;
    default: break;
    }
    switch (ctx->color_trc) {
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12: vui.transfer = 5; break;
    case AVCOL_TRC_GAMMA22: vui.transfer = 2; break;
    case AVCOL_TRC_GAMMA28: vui.transfer = 3; break;
    case AVCOL_TRC_SMPTE240M: vui.transfer = 7; break;
    case AVCOL_TRC_LINEAR: vui.transfer = 1; break;
    case AVCOL_TRC_SMPTE2084: vui.transfer = 6; break;
    case AVCOL_TRC_ARIB_STD_B67: vui.transfer = 8; break;
    default: break;
    }
    return vui;
}

bool MediaDemuxer::canDecodingVideo()
{
    const int limit = std::min(m_options.maxVideoFramePoolSize.load(), m_options.maxDecodedVideoFrameSize.load());
    const bool videoOn = (m_decodeFlags & zq::md::DECODE_VIDEO) != 0;
    int32_t status = m_status.value();
    const bool empty = m_videoPackets.empty();
    if (!(status & MDS_BUFFERING) && !empty && videoOn && readyVideoFrameCount() < limit)
        return true;
    if (!videoOn) {
        // Nothing is decoded, so packets are shed here and no seek waits for a frame that cannot come.
        dropPacketsWhenVideoDecodingPaused();
        // Done once the new place is found (its keyframe read), so a backward re-seek is part of the same seek.
        if ((status & MDS_QUERY_FIRST_SEEKED_FRAME) && !(status & (MDS_SEEK_FLUSH_PENDING | MDS_SEEKED)))
            clearQuerySeekedFrameFlag(1);
    }
    if (empty && !m_onlyAudio) {
        // At the end the decoder still holds delayed pictures: they come out before the end is reported.
        if ((status & MDS_DEMUX_EOF) && videoOn && !m_video->drained) {
            if (readyVideoFrameCount() < limit)
                drainVideoDecoder();
            if (!m_video->drained)
                return false;
        }
        handleBuffering(true);
    }
    status = m_status.value();
    // An empty queue only ends the seek once its flush has run: before it, the queue is empty of the old place.
    if ((status & MDS_QUERY_FIRST_SEEKED_FRAME) && !(status & (MDS_BUFFERING | MDS_SEEK_FLUSH_PENDING)) &&
        (!(status & MDS_SEEKED) || (status & MDS_DEMUX_EOF)) && m_videoPackets.empty())
        clearQuerySeekedFrameFlag(2);
    return false;
}

void MediaDemuxer::drainVideoDecoder()
{
    VideoThreadState& st = *m_video;
    if (!avcodec_is_open(m_videoCodecContext) || drainDecoderIntoPool(st.drainSent)) {
        // The deinterlacer still holds the stream's last picture; it goes once the pool has room.
        if (m_deinterlaceFilter && m_deinterlaceFilter->pending()) {
            if (readyVideoFrameCount() >= videoPoolLimit())
                return;
            finishDeinterlacing([this](AVFrame* picture) { return outputDecodedFrame(picture); });
        }
        st.drained = true;
        // The end check may have run while pictures were still held: let it look once more.
        m_endCheckedAt = UINT64_MAX;
    }
}

int MediaDemuxer::videoPoolLimit() const
{
    return std::min(m_options.maxVideoFramePoolSize.load(), m_options.maxDecodedVideoFrameSize.load());
}

bool MediaDemuxer::drainDecoderIntoPool(bool& endSent)
{
    VideoThreadState& st = *m_video;
    if (!endSent) {
        m_decoder.sendPacket(m_videoCodecContext, nullptr);
        endSent = true;
    }
    while (readyVideoFrameCount() < videoPoolLimit()) {
        if (m_decoder.receiveFrame(m_videoCodecContext, st.frame) != 0) {
            // The drained decoder takes packets again only after a flush (a seek back, for one).
            avcodec_flush_buffers(m_videoCodecContext);
            return true;
        }
        const bool go = outputPicture(st.frame);
        av_frame_unref(st.frame);
        if (!go)
            return false;
    }
    return false;
}

bool MediaDemuxer::decodeVideoOnce()
{
    VideoThreadState& st = *m_video;
    const int length = m_videoPackets.timeLength();
    m_statistic.statVideoPacketLength(length, false);
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        m_mediaProfile.videoQueueDuration = length;
    }
    if (!canDecodingVideo())
        return false;
    // A seek on its way flushes the decoder: a picture of the old place started now only makes that flush wait.
    if (m_pendingSeeks > 0 && !m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME))
        return false;
    int lag = 0;
    const int before = m_videoPackets.count();
    dropPackets(lag);
    if (m_videoPackets.count() != before)
        wakeThreads();
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        m_mediaProfile.videoPacketsDropped = m_droppedVideoPackets;
        m_mediaProfile.lastVideoPacketTime = m_lastVideoTime;
    }
    if (m_videoPackets.empty())
        return true;
    st.statusSnapshot = m_status.value();
    if (!st.gopRequeued && (st.statusSnapshot & MDS_KEYFRAME_TO_CUR)) {
        st.catchUpTime = m_lastVideoTime;
        MediaLog("MDS_KEYFRAME_TO_CUR, packets:%d", st.gop.count());
        requeueGOP();
        st.gopRequeued = true;
    }
    if (st.poolExhausted) {
        if (VideoFrame* frame = getFreeVideoFrame(static_cast<zq::md::HardwareOutputType>(m_frameOutputType))) {
            frame->primary()->release();
            int32_t value = 0;
            callbackEvents(zq::md::MDT_VideoFramePoolExhausted, &value, sizeof(value));
            st.poolExhausted = false;
        }
        return false;
    }
    if (!(m_decodeFlags & zq::md::DECODE_VIDEO))
        return false;

    AVPacket* packet = m_videoPackets.getPacket(true);
    if (!packet)
        return true;
    wakeThreads();
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    const AVRational tb = m_formatContext->streams[m_videoStreamIndex]->time_base;
    // Before an accurate seek's target nothing is shown: a picture no other one refers to need not be decoded.
    const int64_t packetMs = packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, tb, AVRational{1, 1000}) : 0;
    const bool beforeTarget = m_options.enableAccurateSeek && (st.statusSnapshot & MDS_QUERY_FIRST_SEEKED_FRAME) &&
                              packet->pts != AV_NOPTS_VALUE && packetMs < m_seekStartTime;
    if (key && !beforeTarget && st.seekThreadsFrom > 0 && !lowerSeekThreads()) {
        // The pictures still in the decoder come out first, as the pool frees; the key packet waits.
        m_videoPackets.push_front(packet);
        return true;
    }
    if (key && beforeTarget)
        raiseSeekThreads(m_seekStartTime - packetMs);
    computeDecodingTimeIfAudioNotExist(packet);
    if (key)
        st.gop.clear();
    st.gop.push_back(packet);
    const bool hardware = useHWDecode(key, m_status.hasFlag(MDS_HARDWARE_DECODE));
    if (isPreferredOperation(zq::md::PREFER_USER_UNREGISTERED_SEI))
        parseUserUnregisteredSEI(packet, tb);
    m_videoCodecContext->skip_frame = beforeTarget ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    m_hardwareDecoder->setTimeBase(tb);
    m_hardwareDecoder->onDecodePacket(packet, m_videoCodecContext);
    const int ret = m_decoder.sendPacket(m_videoCodecContext, packet);
    m_hardwareDecoder->onDecodedPacket(packet, m_videoCodecContext);
    {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        ++m_mediaProfile.videoPacketsSent;
    }
    st.drainSent = false;
    st.drained = false;
    if (ret == AVERROR(EAGAIN)) {
        // The decoder wants its pictures taken first; the packet goes back to be sent again.
        st.gop.rforEach([](AVPacket*) { return FER_UNLINK_STOP; });
        m_videoPackets.push_front(packet);
        receiveVideoFrames();
        return true;
    }
    st.sentPacketTime = videoPacketTime(packet);
    if (ret < 0 && hardware && !m_hardwareDecoder->hasAbility()) {
        char text[255] = {0};
        av_strerror(ret, text, sizeof(text));
        {
            std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
            ++m_mediaProfile.hardwareDecodeFailures;
        }
        MediaLog("%s,error:%s, videoWidth:%d,videoHeight:%d,codec:%d,pixfmt:%d, hardware decode fail, revert to "
                 "software\n",
                 "videoDecodeThread", text, m_videoCodecContext->width, m_videoCodecContext->height,
                 static_cast<int>(m_videoCodecContext->codec_id), static_cast<int>(m_videoCodecContext->pix_fmt));
        requeueGOP();
        m_status.unsetFlag(MDS_HARDWARE_DECODE);
        int32_t value = 0;
        callbackEvents(zq::md::MDT_HardwareDecoding, &value, sizeof(value));
    }
    st.skipPacket = monitorResolution();
    if (ret < 0)
        return true;
    receiveVideoFrames();
    return true;
}

// Between an accurate seek and its target every picture is decoded and none is shown, so the time to the
// target is decoding throughput: frame threads the decoder chose for itself (sized for memory at the
// stream's pace) are raised to one per processor until the first key packet past the target. The seek
// has flushed the decoder, so reopening it here loses nothing; a reopen and fresh picture buffers cost
// tens of milliseconds, which only a target some seconds past its key packet wins back.
void MediaDemuxer::raiseSeekThreads(int64_t msToTarget)
{
    VideoThreadState& st = *m_video;
    AVCodecContext* ctx = m_videoCodecContext;
    if (msToTarget < 2000 || st.seekThreadsFrom > 0 || !m_videoThreadsAutomatic || isHardwareDecoding() || !ctx ||
        !(ctx->active_thread_type & FF_THREAD_FRAME))
        return;
    const int current = m_options.videoDecodeThreadNum;
    const int raised = std::min(16, static_cast<int>(std::thread::hardware_concurrency()));
    if (current <= 0 || raised <= current)
        return;
    st.seekThreadsFrom = current;
    st.picturesBeforeRaise = m_picturePool.counts().pictures;
    m_options.videoDecodeThreadNum = raised;
    MediaLog("%s, %d video decode threads up to the seek target, then %d", "raiseSeekThreads", raised, current);
}

// At the first key packet past the target: drains the decoder into the pool (false while the pool is full
// and pictures remain), then lets the key packet reopen it with the threads it had.
bool MediaDemuxer::lowerSeekThreads()
{
    VideoThreadState& st = *m_video;
    if (avcodec_is_open(m_videoCodecContext) && !drainDecoderIntoPool(st.seekThreadsDrainSent))
        return false;
    st.seekThreadsDrainSent = false;
    // The pictures the extra threads needed go as they come back; the lowered decoder reuses the rest.
    m_picturePool.shrinkTo(st.picturesBeforeRaise);
    m_options.videoDecodeThreadNum = st.seekThreadsFrom;
    st.seekThreadsFrom = 0;
    return true;
}

void MediaDemuxer::receiveVideoFrames()
{
    VideoThreadState& st = *m_video;
    while (m_decoder.receiveFrame(m_videoCodecContext, st.frame) == 0) {
        const bool go = outputPicture(st.frame);
        av_frame_unref(st.frame);
        if (!go)
            break;
    }
}

bool MediaDemuxer::outputPicture(AVFrame* decoded)
{
    return forEachShownPicture(decoded, [this](AVFrame* picture) { return outputDecodedFrame(picture); });
}

// An interlaced software picture goes through the deinterlacer, which looks one picture ahead: it gives back
// the picture before, with that picture's own time and properties. The last one held comes out when a
// progressive picture follows or the stream ends.
bool MediaDemuxer::forEachShownPicture(AVFrame* decoded, const std::function<bool(AVFrame*)>& show)
{
    if (decoded->interlaced_frame)
        m_sawInterlaced = true;
    const bool deinterlace = decoded->interlaced_frame && decoded->format != AV_PIX_FMT_VAAPI && !decoded->opaque &&
                             !m_options.noIntrinsicDeinterlace;
    if (!deinterlace) {
        const bool before = !m_deinterlaceFilter || !m_deinterlaceFilter->pending() || finishDeinterlacing(show);
        const bool shown = show(decoded);
        return before && shown;
    }
    if (!m_deinterlaceFilter)
        m_deinterlaceFilter = std::make_unique<DeinterlaceFilter>();
    // Without a deinterlacer the picture goes out as it is.
    if (!m_deinterlaceFilter->push(m_videoCodecContext, decoded))
        return show(decoded);
    return pullDeinterlaced(show);
}

bool MediaDemuxer::pullDeinterlaced(const std::function<bool(AVFrame*)>& show)
{
    bool go = true;
    while (AVFrame* picture = m_deinterlaceFilter->pull()) {
        if (go)
            go = show(picture);
        av_frame_free(&picture);
    }
    return go;
}

bool MediaDemuxer::finishDeinterlacing(const std::function<bool(AVFrame*)>& show)
{
    m_deinterlaceFilter->finish();
    return pullDeinterlaced(show);
}

bool MediaDemuxer::outputDecodedFrame(AVFrame* avframe)
{
    VideoThreadState& st = *m_video;
    const bool hardwareFrame = avframe->format == AV_PIX_FMT_VAAPI;
    if (!st.pixelFormatKnown) {
        m_videoPixelFormat = avframe->format;
        st.pixelFormatKnown = true;
    }
    m_status.setFlag(MDS_VIDEO_FRAME_DECODED);
    if (st.skipPacket)
        return true;
    m_lastVideoTime = st.sentPacketTime;
    const int64_t time = videoFrameTime(avframe);
    std::shared_ptr<UserUnregisteredSEIInVideo> sei = getSEIByPts(time, true);
    bool drop = false;
    if (st.statusSnapshot & MDS_KEYFRAME_TO_CUR)
        drop = time < st.catchUpTime;
    else
        // Accurate seeking shows nothing before the time the host asked for (not the re-seek position).
        drop = m_options.enableAccurateSeek && time < m_seekStartTime;
    if (drop) {
        std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
        ++m_mediaProfile.videoFramesDropped;
        return true;
    }
    m_status.unsetFlag(MDS_KEYFRAME_TO_CUR);
    st.statusSnapshot &= ~MDS_KEYFRAME_TO_CUR;
    if (time + 100 < m_minVideoTime) {
        {
            std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
            ++m_mediaProfile.videoFramesDropped;
        }
        statisticVideoDecodingFps();
        st.gopRequeued = false;
        return true;
    }
    VideoFrame* frame = getFreeVideoFrame(
        hardwareFrame ? static_cast<zq::md::HardwareOutputType>(m_hardwareOutputType.load()) : softwareFrameOutputType(avframe));
    if (!frame) {
        {
            std::lock_guard<std::mutex> guard(m_mediaProfileMutex);
            ++m_mediaProfile.videoFramesDropped;
        }
        int32_t value = 1;
        callbackEvents(zq::md::MDT_VideoFramePoolExhausted, &value, sizeof(value));
        MediaLog("%s not enough frame, pts:%lld", "videoDecodeThread", static_cast<long long>(time));
        st.poolExhausted = true;
        st.gopRequeued = false;
        return false;
    }
    frame->setPts(time);
    setSEIIntoFrame(sei, frame);
    handleDecodedVideoFrame(frame, avframe, hardwareFrame);
    statisticVideoDecodingFps();
    st.gopRequeued = false;
    return true;
}

zq::md::HardwareOutputType MediaDemuxer::softwareFrameOutputType(const AVFrame* avframe)
{
    // A picture in one of the host's buffers (its buffer's free function is ours) goes out as that buffer.
    if (avframe->opaque && avframe->buf[0] && av_buffer_get_opaque(avframe->buf[0]) == this)
        return zq::md::HOT_CALLER_BUFFER;
    // Zero copy without a host allocator: the picture goes out in a pixel buffer the host maps as it would a
    // hardware decoder's, unless the host asked for CPU frames or BGRA, or the layout has no pixel-buffer form.
    if (m_options.enableZeroCopyVideoFrame && !m_options.frameAllocator.alloc &&
        m_hardwareOutputType == zq::md::HOT_PIXEL_BUFFER && m_colorFormat != zq::md::VFC_RGB32 &&
        PixelBufferFormatOf(avframe->format) != ZQ_PIXEL_FORMAT_NONE)
        return zq::md::HOT_PIXEL_BUFFER;
    return zq::md::HOT_CPU_FRAME;
}

void MediaDemuxer::requeueGOP()
{
    m_videoPackets.reverse_push_front(m_video->gop, true);
}

void MediaDemuxer::statisticVideoDecodingFps()
{
    VideoThreadState& st = *m_video;
    ++st.frameCount;
    const int64_t now = steadyMs();
    if (st.lastFpsReport + 1000 < now) {
        int32_t fps = st.frameCount;
        callbackEvents(zq::md::MDT_VideoDecodeFps, &fps, sizeof(fps));
        st.lastFpsReport = now;
        st.frameCount = 0;
    }
    m_statistic.statDecodeOneVideoFrame();
}

void MediaDemuxer::dropPackets(int& lag)
{
    if (!(m_decodeFlags & zq::md::DECODE_VIDEO)) {
        dropPacketsWhenVideoDecodingPaused();
        return;
    }
    AVPacket* front = m_videoPackets.front();
    if (!front)
        return;
    // Until a seek's first picture is out, the pictures from the keyframe on are what reaches the target, while
    // the audio clock already starts there: lagging behind it then is no lateness.
    if (m_status.hasFlag(MDS_QUERY_FIRST_SEEKED_FRAME))
        return;
    // Until the source's first picture is out its decoder is still starting, while the sound already runs ahead.
    if (!m_video || !m_video->beginPlaySent)
        return;
    const int64_t t = videoPacketTime(front) + m_options.vaSyncDelta;
    // Lateness against the sound handed to the host: the decoded sound waiting for it runs ahead of what plays.
    const int64_t clock = audioClockTaken();
    lag = static_cast<int>(clock - t);
    // Two rules: whole GOPs far behind always go; the option only governs the late non-reference packets.
    if (t + 2000 < clock) {
        dropGOP();
        m_adaptThreadCount = true;
    } else if (t + 200 < clock) {
        dropNoneRefPacket();
        m_adaptThreadCount = true;
    }
}

void MediaDemuxer::dropGOP()
{
    const int64_t clock = audioClockTaken();
    const int delta = m_options.vaSyncDelta;
    const int count = m_videoPackets.count();
    int passed = 0;
    bool found = false;
    m_videoPackets.rforEach([&](AVPacket* packet) {
        if ((packet->flags & AV_PKT_FLAG_KEY) && videoPacketTime(packet) + delta <= clock) {
            found = true;
            return FER_STOP;
        }
        ++passed;
        return FER_CONTINUE;
    });
    if (!found)
        return;
    const int drop = count - passed - 1;
    if (drop <= 0)
        return;
    m_droppedVideoPackets += drop;
    if (m_decodeFlags & zq::md::DECODE_VIDEO) {
        AVPacket* front = m_videoPackets.front();
        MediaLog("video dts %lld, audio %lld, drop none key frame packets, total packets dropped %d, this drop %d\n",
                 static_cast<long long>(front ? videoPacketTime(front) : 0), static_cast<long long>(clock),
                 m_droppedVideoPackets.load(), drop);
    }
    m_videoPackets.remove(0, drop);
    if (m_videoCodecContext->codec_id == AV_CODEC_ID_HEVC)
        resetVideoCodecToSoftware();
}

void MediaDemuxer::dropNoneRefPacket()
{
    if (!m_options.enableDropVideoPackets)
        return;
    m_videoPackets.forEach([&](AVPacket* packet) {
        if (!IsDropableVideoPacket(packet, m_videoCodecContext))
            return FER_STOP;
        const int total = ++m_droppedVideoPackets;
        // Late pictures are dropped one after another: a line a second with the running total tells it.
        const int64_t now = steadyMs();
        if (now - m_lastDropLogTime >= 1000) {
            m_lastDropLogTime = now;
            MediaLog("drop none ref packet %lld, total packets dropped %d",
                     static_cast<long long>(videoPacketTime(packet)), total);
        }
        AVPacket* drop = packet;
        av_packet_free(&drop);
        return FER_UNLINK_CONTINUE;
    });
}

void MediaDemuxer::dropPacketsWhenVideoDecodingPaused()
{
    if (m_decodeFlags & zq::md::DECODE_VIDEO)
        return;
    AVPacket* front = m_videoPackets.front();
    if (front && videoPacketTime(front) + m_options.vaSyncDelta < m_audioClock)
        dropGOP();
}

void MediaDemuxer::computeDecodingTimeIfAudioNotExist(AVPacket* packet)
{
    if (m_audioStreamIndex >= 0)
        return;
    VideoThreadState& st = *m_video;
    const int32_t flags = m_decodeFlags;
    if (flags != st.flagsSnapshot) {
        st.flagsSnapshot = flags;
        m_noAudioClockBase = -1;
    }
    const int64_t now = steadyMs();
    if (m_noAudioClockBase == -1) {
        m_noAudioClockBase = videoPacketTime(packet);
        st.wallStart = now;
    }
    m_audioClock = m_noAudioClockBase + now - st.wallStart;
}

bool MediaDemuxer::isHardwareDecoding() const
{
    const AVCodecContext* ctx = m_videoCodecContext;
    return ctx && (ctx->hw_device_ctx != nullptr || ctx->hwaccel_context != nullptr);
}

bool MediaDemuxer::useVdieoZeroCopyDecodeMode() const
{
    return m_options.enableZeroCopyVideoFrame != 0 && m_options.frameAllocator.alloc != nullptr &&
           !m_status.hasFlag(MDS_ZEROCOPY_NOT_SUPPORT);
}

bool MediaDemuxer::useHWDecode(bool keyPacket, bool hardwareWanted)
{
    AVCodecContext* ctx = m_videoCodecContext;
    if (!keyPacket)
        return isHardwareDecoding();
    if ((m_hardwareDecoder->type() != m_options.hardwareDecoderType || m_options.hardwareDeviceChanged) &&
        ctx->width * ctx->height > 0) {
        changeHardwareDecoder();
        m_options.hardwareDeviceChanged = false;
    }
    if (hardwareWanted) {
        if (!m_status.hasFlag(MDS_HARDWARE_DECODER_INITED)) {
            int32_t value = initHardwareDecoder() ? 1 : 0;
            callbackEvents(zq::md::MDT_HardwareDecoding, &value, sizeof(value));
        }
        if (!isHardwareDecoding() && m_hardwareDecoder->hasAbility()) {
            resetVideoCodecToHardware();
            MediaLog("%s, change video decoder to hardware\n", "useHWDecode");
        }
    } else if (isHardwareDecoding()) {
        resetVideoCodecToSoftware();
        if (!m_options.persistentHardwareDecoder) {
            m_hardwareDecoder->destroy();
            m_status.unsetFlag(MDS_HARDWARE_DECODER_INITED);
        }
        MediaLog("%s, change video decoder to software\n", "useHWDecode");
    }
    if (m_adaptThreadCount && m_options.enableAutoAdaptVideoThreadNum) {
        const int current = m_options.videoDecodeThreadNum;
        const int next = std::min(m_options.maxVideoDecodeThreadNum.load(), current + 1);
        if (next != current) {
            m_options.videoDecodeThreadNum = next;
            MediaLog("%s, auto change video decode thread num to %d\n", "useHWDecode", next);
        }
        m_adaptThreadCount = false;
    }
    if (!hardwareWanted || !m_hardwareDecoder->hasAbility()) {
        const int32_t status = m_status.value();
        // An automatic count (0) is never reopened for: the codec replaced it with the count it chose.
        if ((ctx->active_thread_type & FF_THREAD_FRAME) && m_options.videoDecodeThreadNum > 0 &&
            ctx->thread_count != m_options.videoDecodeThreadNum) {
            resetVideoCodecToSoftware();
            MediaLog("%s, change video decode thread num to %d\n", "useHWDecode",
                     m_options.videoDecodeThreadNum.load());
        } else if (m_zeroCopyPossible && m_zeroCopyActive != useVdieoZeroCopyDecodeMode() &&
                   (!(status & MDS_ZEROCOPY_BUFFER_MISSED) || (status & MDS_VIDEO_FRAME_DECODED))) {
            resetVideoCodecToSoftware();
            MediaLog(m_zeroCopyActive ? "%s, change video software decode mode from normal to zero copy\n"
                                      : "%s, change video software decode mode from zero copy to normal\n",
                     "useHWDecode");
        } else if (!avcodec_is_open(ctx)) {
            resetVideoCodecToSoftware();
            MediaLog("%s,warning codec is nullptr", "useHWDecode");
        }
    }
    return isHardwareDecoding();
}

bool MediaDemuxer::changeHardwareDecoder()
{
    m_status.setFlag(MDS_HARDWARE_DECODER_INITED);
    AVCodecContext* ctx = m_videoCodecContext;
    HardwareDecoder* replacement =
        CreateHardwareDecoder(static_cast<zq::md::HardwareDecoderType>(m_options.hardwareDecoderType.load()));
    replacement->setEventFunction(&MediaDemuxer::hardwareEvent, this);
    replacement->setVideoProcessingEnable(m_options.videoProcessing != 0);
    const VideoSize size{ctx->width, ctx->height};
    VideoSize coded{ctx->coded_width, ctx->coded_height};
    if (coded.width <= 0 || coded.height <= 0)
        coded = size;
    void* device = m_options.device.empty() ? nullptr : m_options.device.data();
    const bool ok = replacement->Init(m_options.noDxvaVideoSizeCrop ? coded : size, coded, ctx->codec_id,
                                      static_cast<AVPixelFormat>(m_videoPixelFormat.load()), device,
                                      m_options.graphicAdaptorIndex);
    if (!ok) {
        m_options.hardwareDecoderType = m_hardwareDecoder->type();
        replacement->release();
        MediaLog("%s fail, current type:%d\n", "changeHardwareDecoder", static_cast<int>(m_hardwareDecoder->type()));
        return false;
    }
    // The context is reopened by the checks that follow at this key packet.
    avcodec_close(ctx);
    av_buffer_unref(&ctx->hw_device_ctx);
    ctx->hwaccel_context = nullptr;
    replacement->setOutputType(static_cast<zq::md::HardwareOutputType>(m_hardwareOutputType.load()));
    m_hardwareDecoder->release();
    m_hardwareDecoder = replacement;
    int32_t value = replacement->hasAbility() ? 1 : 0;
    callbackEvents(zq::md::MDT_HardwareDecoding, &value, sizeof(value));
    destroyVideoFrames(false);
    MediaLog("%s success, current type:%d\n", "changeHardwareDecoder", static_cast<int>(replacement->type()));
    return true;
}

void MediaDemuxer::resetVideoCodecToHardware()
{
    closeVideoDecoder(true);
    AVCodecContext* ctx = m_videoCodecContext;
    av_buffer_unref(&ctx->hw_device_ctx);
    ctx->hwaccel_context = nullptr;
    ctx->get_buffer2 = avcodec_default_get_buffer2;
    m_zeroCopyActive = false;
    if (m_hardwareDecoder->hasAbility()) {
        m_hardwareDecoder->ConnectVideoContext(ctx);
        m_hardwareDecoder->setoutputSize(m_options.hdOutputSize);
    }
    const AVCodec* codec = avcodec_find_decoder(ctx->codec_id);
    if (codec) {
        const int ret = avcodec_open2(ctx, codec, nullptr);
        if (ret < 0)
            MediaLog("%s,avcodec_open2 ret:%d", "resetVideoCodecToHardware", ret);
    }
}

int MediaDemuxer::AVCodecGetBufferToDecode(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto* self = static_cast<MediaDemuxer*>(context->opaque);
    if (!self)
        return avcodec_default_get_buffer2(context, frame, flags);
    return self->getBufferToDecode(context, frame, flags);
}

int MediaDemuxer::AVCodecGetPooledBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto* self = static_cast<MediaDemuxer*>(context->opaque);
    if (!self)
        return avcodec_default_get_buffer2(context, frame, flags);
    return self->m_picturePool.getBuffer(context, frame, flags);
}

void MediaDemuxer::AVFreeFrame(void* opaque, uint8_t* data)
{
    auto* self = static_cast<MediaDemuxer*>(opaque);
    const zq::md::VideoFrameAllocator& allocator = self->m_options.frameAllocator;
    if (allocator.free)
        allocator.free(allocator.user, data);
}

int MediaDemuxer::getBufferToDecode(AVCodecContext* context, AVFrame* frame, int flags)
{
    const int alignment = context->codec_id == AV_CODEC_ID_HEVC ? 128 : 64;
    int w = frame->width;
    int h = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {0};
    avcodec_align_dimensions2(context, &w, &h, lineAlign);
    const VideoSize request = ZeroCopyRequestSize(VideoSize{frame->width, frame->height}, VideoSize{w, h}, alignment);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const zq::md::VideoFrameAllocator& allocator = m_options.frameAllocator;
    bool used = false;
    if (m_zeroCopyActive && allocator.alloc) {
        const int bufferSize = av_image_get_buffer_size(format, request.width, request.height, 1);
        const int lineSize = av_image_get_linesize(format, request.width, 0);
        void* out = nullptr;
        const int result = allocator.alloc(bufferSize, request.width, request.height, lineSize, format,
                                           allocator.user, &out);
        if (result == 1) {
            m_status.setFlag(MDS_ZEROCOPY_NOT_SUPPORT);
            MediaLog("%s,MDS_ZEROCOPY_NOT_SUPPORT true", "AVCodecGetBufferToDecode");
        }
        auto* descriptor = static_cast<uint8_t*>(out);
        if (result == 0 && descriptor) {
            int32_t dw = 0, dh = 0;
            std::memcpy(&dw, descriptor, 4);
            std::memcpy(&dh, descriptor + 4, 4);
            uint8_t* planes[3] = {nullptr, nullptr, nullptr};
            int32_t lines[3] = {0, 0, 0};
            std::memcpy(planes, descriptor + 8, sizeof(planes));
            std::memcpy(lines, descriptor + 32, sizeof(lines));
            if (dw != request.width || dh != request.height) {
                MediaLog("%s,ret buffer (%d x %d) != request (%d x %d)", "AVCodecGetBufferToDecode", dw, dh,
                         request.width, request.height);
            } else if (!planes[0] || !planes[1] || !planes[2]) {
                MediaLog("%s,retBuffe:%p,has nullptr plane", "AVCodecGetBufferToDecode", out);
            } else {
                AVBufferRef* ref = av_buffer_create(descriptor, 0, &MediaDemuxer::AVFreeFrame, this, 0);
                if (ref) {
                    for (int i = 0; i < 3; ++i) {
                        frame->data[i] = planes[i];
                        frame->linesize[i] = lines[i];
                    }
                    frame->extended_data = frame->data;
                    frame->opaque = descriptor;
                    frame->buf[0] = ref;
                    used = true;
                }
            }
            // A descriptor not taken goes back to the host at once.
            if (!used && allocator.free)
                allocator.free(allocator.user, descriptor);
        }
    }
    m_zeroCopyActive = used;
    m_status.setFlag(MDS_ZEROCOPY_BUFFER_MISSED, !used);
    return used ? 0 : m_picturePool.getBuffer(context, frame, flags);
}

bool MediaDemuxer::initHardwareDecoder()
{
    m_status.setFlag(MDS_HARDWARE_DECODER_INITED);
    AVCodecContext* ctx = m_videoCodecContext;
    const VideoSize size{ctx->width, ctx->height};
    VideoSize coded{ctx->coded_width, ctx->coded_height};
    if (coded.width <= 0 || coded.height <= 0) {
        MediaLog("WARNING:monitorResolution, coded width:%d, height:%d\n", coded.width, coded.height);
        coded = size;
    }
    m_hardwareDecoder->setVideoProcessingEnable(m_options.videoProcessing != 0);
    const int64_t start = steadyMs();
    void* device = m_options.device.empty() ? nullptr : m_options.device.data();
    const bool ok = m_hardwareDecoder->Init(m_options.noDxvaVideoSizeCrop ? coded : size, coded, ctx->codec_id,
                                            ctx->pix_fmt, device, m_options.graphicAdaptorIndex);
    MediaLog("%s, use %dms\n", "dxva init", static_cast<int>(steadyMs() - start));
    return ok;
}

void MediaDemuxer::closeVideoDecoder(bool toHardware)
{
    AVCodecContext* ctx = m_videoCodecContext;
    if (m_options.drainDelayedVideoFrames && avcodec_is_open(ctx)) {
        int received = 0;
        int queued = 0;
        m_decoder.sendPacket(ctx, nullptr);
        AVFrame* frame = m_video->frame;
        while (m_decoder.receiveFrame(ctx, frame) == 0) {
            ++received;
            forEachShownPicture(frame, [&](AVFrame* picture) {
                const int64_t time = videoFrameTime(picture);
                if (time < m_seekStartTime && m_options.enableAccurateSeek)
                    return true;
                const bool hardwareFrame = picture->format == AV_PIX_FMT_VAAPI;
                const zq::md::HardwareOutputType type =
                    hardwareFrame ? static_cast<zq::md::HardwareOutputType>(m_hardwareOutputType.load())
                                  : softwareFrameOutputType(picture);
                if (type != m_frameOutputType)
                    MediaLog("%s,warning,video output type changed from %d to %d", "closeVideoDecoder",
                             m_frameOutputType, static_cast<int>(type));
                if (VideoFrame* out = getFreeVideoFrame(type)) {
                    out->setPts(time);
                    handleDecodedVideoFrame(out, picture, hardwareFrame);
                    ++queued;
                }
                return true;
            });
            av_frame_unref(frame);
        }
        MediaLog("%s,drain %d buffered frames,queue:%d", "closeVideoDecoder", received, queued);
    }
    avcodec_close(ctx);
    if (toHardware)
        m_hardwareDecoder->getCustomDecoder(m_decoder);
    else
        setExternalDecoder(nullptr);
}

void MediaDemuxer::resetVideoCodecToSoftware()
{
    closeVideoDecoder(false);
    AVCodecContext* ctx = m_videoCodecContext;
    ctx->get_format = avcodec_default_get_format;
    PictureBufferPool::install(ctx, &MediaDemuxer::AVCodecGetPooledBuffer, this);
    m_zeroCopyActive = false;
    const AVCodec* codec = avcodec_find_decoder(ctx->codec_id);
    if (codec && !(codec->capabilities & AV_CODEC_CAP_DR1)) {
        m_zeroCopyPossible = false;
        MediaLog("%s, codecid:%d,does not have AV_CODEC_CAP_DR1 cap\n", "resetVideoCodecToSoftware",
                 static_cast<int>(ctx->codec_id));
    } else if (codec && useVdieoZeroCopyDecodeMode()) {
        ctx->get_buffer2 = &MediaDemuxer::AVCodecGetBufferToDecode;
        // The host's buffers go back to it on this thread, as the frame threads let them go in turn.
        PictureBufferPool::setCallbacksThreadSafe(ctx, false);
        m_zeroCopyActive = true;
    }
    av_buffer_unref(&ctx->hw_device_ctx);
    ctx->hwaccel_context = nullptr;
    ctx->thread_count = m_options.videoDecodeThreadNum;
    if (codec) {
        const int ret = avcodec_open2(ctx, codec, nullptr);
        if (ret < 0)
            MediaLog("%s,avcodec_open2 ret:%d", "resetVideoCodecToSoftware", ret);
    }
}

bool MediaDemuxer::monitorResolution()
{
    VideoThreadState& st = *m_video;
    AVCodecContext* ctx = m_videoCodecContext;
    VideoSize size{ctx->width, ctx->height};
    VideoSize coded{ctx->coded_width, ctx->coded_height};
    if (coded.width <= 0 || coded.height <= 0) {
        MediaLog("WARNING:monitorResolution, coded width:%d, height:%d\n", coded.width, coded.height);
        coded = size;
        if (coded.width <= 0 || coded.height <= 0)
            return false;
    }
    if (coded.width == st.lastCodedSize.width && coded.height == st.lastCodedSize.height)
        return false;
    st.lastCodedSize = coded;
    if (!st.monitorCalled) {
        st.monitorCalled = true;
        st.lastSize = size;
        if (m_options.initHardwareDecoderOnPlay) {
            int32_t value = initHardwareDecoder() ? 1 : 0;
            char name[255] = {0};
            if (m_hardwareDecoder->getVideoDeviceName(name))
                callbackEvents(zq::md::MDT_HardwareDeviceName, name, sizeof(name));
            callbackEvents(zq::md::MDT_HardwareDecoding, &value, sizeof(value));
        }
        return false;
    }
    // The decoder's own aligned size (1080 rows coded as 1088) is no new picture size.
    if (size.width == st.lastSize.width && size.height == st.lastSize.height)
        return false;
    st.lastSize = size;
    handleResolutionChanged(size, coded);
    requeueGOP();
    return true;
}

void MediaDemuxer::handleResolutionChanged(VideoSize size, VideoSize codedSize)
{
    MediaLog("%s,new resolution width:%d,height:%d", "handleResolutionChanged", size.width, size.height);
    destroyVideoFrames(false);
    AVCodecContext* ctx = m_videoCodecContext;
    if (m_options.persistentHardwareDecoder || m_status.hasFlag(MDS_HARDWARE_DECODE)) {
        m_hardwareDecoder->destroy();
        void* device = m_options.device.empty() ? nullptr : m_options.device.data();
        m_hardwareDecoder->Init(m_options.noDxvaVideoSizeCrop ? codedSize : size, codedSize, ctx->codec_id,
                                ctx->pix_fmt, device, m_options.graphicAdaptorIndex);
        m_options.hdOutputSize = zq::md::HDOutputImage{size.width, size.height, 0};
        m_hardwareDecoder->setoutputSize(m_options.hdOutputSize);
    } else {
        avcodec_flush_buffers(ctx);
    }
    // The decoder reopens in the mode it ran in, as long as the device still takes the stream.
    if (isHardwareDecoding() && m_hardwareDecoder->hasAbility())
        resetVideoCodecToHardware();
    else
        resetVideoCodecToSoftware();
    const auto aspect = GetVideoAspectRational(ctx);
    ResolutionChangedInfo info{size.width, size.height, aspect.first, aspect.second};
    callbackEvents(zq::md::MDT_ResolutionChanged, &info, sizeof(info));
}

void MediaDemuxer::flushVideoForSeek()
{
    m_videoPackets.clear();
    if (avcodec_is_open(m_videoCodecContext))
        avcodec_flush_buffers(m_videoCodecContext);
    m_decoder.flush(m_videoCodecContext);
    m_minVideoTime = 0;
    m_audioClock = 0;
    m_lastVideoTime = 0;
    m_noAudioClockBase = -1;
    if (m_video) {
        m_video->gop.clear();
        m_video->drainSent = false;
        m_video->drained = false;
        m_video->seekThreadsDrainSent = false;
    }
    recycleAllFreeVideoFrames();
    m_seiByPts.clear();
    // The picture the deinterlacer looked ahead to belongs to the old place.
    if (m_deinterlaceFilter)
        m_deinterlaceFilter->reset();
    m_status.unsetFlag(MDS_SEEK_FLUSH_PENDING | MDS_KEYFRAME_TO_CUR);
}

zq::md::INameValuePairList* MediaDemuxer::getMetaData()
{
    try {
        if (!m_sourceOpened)
            return nullptr;
        auto* list = new NameValuePairList();
        const AVDictionaryEntry* entry = nullptr;
        while ((entry = av_dict_get(m_formatContext->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
            list->append(new NameValuePair(entry->key, entry->value));
        char text[64];
        if (AVCodecContext* video = m_videoCodecContext) {
            std::snprintf(text, sizeof(text), "%d", video->width);
            list->append(new NameValuePair("width", text));
            std::snprintf(text, sizeof(text), "%d", video->height);
            list->append(new NameValuePair("height", text));
            std::snprintf(text, sizeof(text), "%.2f", getFramerate());
            list->append(new NameValuePair("framerate", text));
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(video->bit_rate / 1024));
            list->append(new NameValuePair("videodatarate", text));
            if (video->codec_id == AV_CODEC_ID_HEVC)
                list->append(new NameValuePair("video_codec", "hevc"));
        }
        // The audio thread owns its decoder context; the codec is read from its copy.
        const int audioCodec = m_audioCodecId;
        if (audioCodec == AV_CODEC_ID_MP3)
            list->append(new NameValuePair("audio_codec", "MP3"));
        else if (audioCodec == AV_CODEC_ID_AAC)
            list->append(new NameValuePair("audio_codec", "AAC"));
        return list;
    } catch (const std::exception& e) {
        MediaLog("%s, exception:%s", "getMetaData", e.what());
        return nullptr;
    }
}
