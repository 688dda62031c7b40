// Frame output: the frame pool, copying pictures into frames, HDR metadata, SEI and deinterlacing.
#include "VideoFrameOutput.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "MediaDemuxer.h"
#include "ZQPixelBuffer.h"
#include "framemanager/FrameFactories.h"
#include "framemanager/VTSharedTextureFrame.h"
#include "siu/GlobalLock.h"
#include "util/Bitstream.h"
#include "util/FilterLibrary.h"
#include "util/FrameColourOf.h"
#include "util/StreamUtil.h"
#include "videocommon/MediaLog.h"

int MediaDemuxer::readyVideoFrameCount()
{
    GlobalLockGuard lock(static_cast<Recycler*>(this));
    return static_cast<int>(m_readyVideoFrames.size());
}

VideoFrame* MediaDemuxer::getFreeVideoFrame(zq::md::HardwareOutputType type)
{
    AVCodecContext* ctx = m_videoCodecContext;
    VideoSize size{ctx->width, ctx->height};
    if (isHardwareDecoding()) {
        VideoSize output{0, 0};
        if (m_hardwareDecoder->getoutputSize(output))
            size = output;
    }
    if (type != m_frameOutputType || size.width != m_frameWidth || size.height != m_frameHeight) {
        const zq::md::VideoFrameAllocator& allocator = m_options.frameAllocator;
        if (m_frameOutputType == zq::md::HOT_CALLER_BUFFER && allocator.reset)
            allocator.reset(allocator.user);
        MediaLog("%s, video output type %d-->%d, size:(%d,%d)-->(%d,%d),clear all video frames", "getFreeVideoFrame",
                 m_frameOutputType, static_cast<int>(type), m_frameWidth, m_frameHeight, size.width, size.height);
        destroyVideoFrames(false);
        m_frameOutputType = type;
        m_frameWidth = size.width;
        m_frameHeight = size.height;
    }
    GlobalLockGuard lock(static_cast<Recycler*>(this));
    if (!m_freeVideoFrames.empty()) {
        VideoFrame* frame = m_freeVideoFrames.front();
        m_freeVideoFrames.pop_front();
        frame->primary()->addRef();
        return frame;
    }
    if (static_cast<int>(m_allVideoFrames.size()) >= m_options.maxVideoFramePoolSize)
        return nullptr;
    VideoFrame* frame = allocateVideoFrame(type);
    if (frame)
        MediaLog("%s, total video frames:%d", "getFreeVideoFrame", static_cast<int>(m_allVideoFrames.size()));
    else
        MediaLog("%s,fail,frameType:%d", "getFreeVideoFrame", static_cast<int>(type));
    return frame;
}

VideoFrame* MediaDemuxer::allocateVideoFrame(zq::md::HardwareOutputType type)
{
    if (type != zq::md::HOT_CPU_FRAME && type != zq::md::HOT_CALLER_BUFFER) {
        VideoFrame* frame = CreateHardwareFrame(m_hardwareDecoder, type, VideoSize{m_frameWidth, m_frameHeight});
        if (!frame)
            return nullptr;
        frame->attachRecycler(this);
        m_allVideoFrames.push_back(frame);
        return frame;
    }
    const auto create = [](const SiuFactory& factory) -> VideoFrame* {
        void* out = nullptr;
        factory.createObject(nullptr, "IVideoFrameBuffer", &out);
        return out ? static_cast<VideoFrame*>(static_cast<zq::md::IVideoFrameBuffer*>(out)) : nullptr;
    };
    VideoFrame* frame = nullptr;
    if (m_serviceContext != zq::md::SERVICE_LOCAL) {
        frame = create(g_siu_factory_SharedMemmoryVideoFrame);
        if (frame) {
            frame->setOutputType(type);
            if (!frame->construct(m_frameWidth, m_frameHeight, true, nullptr) || !frame->initFrame()) {
                frame->primary()->release();
                frame = nullptr;
            }
        }
    }
    if (!frame) {
        frame = create(g_siu_factory_VideoFrame);
        if (!frame)
            return nullptr;
        frame->setOutputType(type);
        if (!frame->construct(m_frameWidth, m_frameHeight, false, nullptr)) {
            frame->primary()->release();
            return nullptr;
        }
    }
    frame->attachRecycler(this);
    m_allVideoFrames.push_back(frame);
    return frame;
}

bool MediaDemuxer::handleDecodedVideoFrame(VideoFrame* frame, AVFrame* avframe, bool hardware)
{
    frame->setPts(videoFrameTime(avframe));
    // The picture's own colour description goes with it: the host draws by the tags, not by the size.
    frame->m_flags = (frame->m_flags & ~zq::md::kFrameColourMask) | zq::md::packFrameColour(FrameColourOf(avframe));
    if (hardware) {
        frame->m_flags |= 0x4;
        frame->setInterlaced(false, false);
        if (avframe->interlaced_frame)
            frame->setInterlaced(true, avframe->top_field_first != 0);
        const bool ok = m_hardwareDecoder->onGetDecodedFrame(avframe, frame, m_options.noIntrinsicDeinterlace == 0);
        if (m_options.noIntrinsicDeinterlace == 0)
            frame->setInterlaced(false, false);
        resolveHDRMetaData(avframe, frame);
        appendVideoFrame(frame);
        return ok;
    }
    frame->m_flags &= ~0x4;
    frame->setInterlaced(false, false);
    // A picture still interlaced here is one the host deinterlaces itself, or one no deinterlacer could take.
    if (avframe->interlaced_frame && (avframe->opaque || m_options.noIntrinsicDeinterlace))
        frame->setInterlaced(true, avframe->top_field_first != 0);
    if (frame->type() == zq::md::HOT_PIXEL_BUFFER) {
        if (!copyPixelBufferFrame(frame, avframe) && m_frameCopyFailureTold != avframe->format) {
            // Told once per pixel format: every following picture of the stream fails the same way.
            m_frameCopyFailureTold = avframe->format;
            MediaLog("%s, no pixel buffer for frame, pix fmt:%d", "handleDecodedVideoFrame", avframe->format);
        }
    } else if (m_colorFormat == zq::md::VFC_RGB32 || !avframe->data[1])
        copyRGB32Frame(frame, avframe);
    else if (avframe->data[0] && avframe->data[2])
        copyI420Frame(frame, avframe);
    else {
        if (m_frameCopyFailureTold != avframe->format) {
            m_frameCopyFailureTold = avframe->format;
            MediaLog("%s, unknown data frame, pix fmt:%d\n", "handleDecodedVideoFrame", avframe->format);
        }
        copyRGB32Frame(frame, avframe);
    }
    resolveHDRMetaData(avframe, frame);
    appendVideoFrame(frame);
    return true;
}

void MediaDemuxer::copyI420Frame(VideoFrame* frame, AVFrame* avframe)
{
    frame->resetPosition();
    int bits = 8;
    const int fmt = YUVPlanerFormatToVideoFormat(static_cast<AVPixelFormat>(avframe->format), bits);
    const int width = avframe->width;
    const int height = avframe->height;
    frame->setPitch(width);
    frame->setBitsPerChannel(bits);
    if (fmt < 0 || (bits != 8 && !isPreferredOperation(zq::md::PREFER_HIGH_BIT_DEPTH))) {
        if (frame->type() == zq::md::HOT_CALLER_BUFFER)
            return;
        frame->setColorFormat(zq::md::VFC_YUV420P);
        frame->setBitsPerChannel(8);
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        const int needed = width * height + 2 * chromaWidth * chromaHeight;
        int size = 0;
        uint8_t* dst = frame->buffer(&size);
        if (!dst || size < needed)
            return;
        m_scaleContext = sws_getCachedContext(m_scaleContext, width, height, static_cast<AVPixelFormat>(avframe->format),
                                              width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                              nullptr);
        if (!m_scaleContext)
            return;
        uint8_t* planes[4] = {dst, dst + width * height, dst + width * height + chromaWidth * chromaHeight, nullptr};
        int strides[4] = {width, chromaWidth, chromaWidth, 0};
        sws_scale(m_scaleContext, avframe->data, avframe->linesize, 0, height, planes, strides);
        frame->m_flags = (frame->m_flags & ~zq::md::kFrameColourMask) |
                         zq::md::packFrameColour(FrameColourAfterScalingTo420(avframe));
        return;
    }
    frame->setColorFormat(static_cast<zq::md::VideoFrameColorFormat>(fmt));
    // A luma row is the picture's width in samples; padding of the decoder's rows is not copied.
    const int sampleBytes = bits > 8 ? 2 : 1;
    const int row = width * sampleBytes;
    // Subsampled chroma rounds up: at odd sizes the last luma column and row keep their chroma.
    int chromaRow = (width + 1) / 2 * sampleBytes;
    int chromaRows = (height + 1) / 2;
    if (fmt == zq::md::VFC_YUV422P) {
        chromaRows = height;
    } else if (fmt == zq::md::VFC_YUV444P) {
        chromaRow = row;
        chromaRows = height;
    }
    frame->setPitch(row);
    if (frame->type() == zq::md::HOT_CALLER_BUFFER) {
        // The picture already lies in the caller's buffer: only its descriptor is handed over.
        auto* descriptor = static_cast<uint8_t*>(avframe->opaque);
        if (descriptor) {
            const int32_t state = 1;
            std::memcpy(descriptor + 44, &state, sizeof(state));
            const uintptr_t address = reinterpret_cast<uintptr_t>(descriptor);
            frame->appendBuffer(reinterpret_cast<const uint8_t*>(&address), sizeof(address));
        }
        return;
    }
    if (row == avframe->linesize[0] && chromaRow == avframe->linesize[1] && chromaRow == avframe->linesize[2]) {
        frame->appendBuffer(avframe->data[0], row * height);
        frame->appendBuffer(avframe->data[1], avframe->linesize[1] * chromaRows);
        frame->appendBuffer(avframe->data[2], avframe->linesize[2] * chromaRows);
        return;
    }
    for (int y = 0; y < height; ++y)
        frame->appendBuffer(avframe->data[0] + static_cast<ptrdiff_t>(y) * avframe->linesize[0], row);
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < chromaRows; ++y)
            frame->appendBuffer(avframe->data[plane] + static_cast<ptrdiff_t>(y) * avframe->linesize[plane], chromaRow);
}

namespace {

// Whether the frame's own buffer can take the next picture in place: nobody else holds it.
bool reusablePixelBuffer(const ZQPixelBuffer* buffer, int32_t format, int width, int height)
{
    return buffer && buffer->format == format && buffer->width == width && buffer->height == height &&
           buffer->release == zq_pixel_buffer_cpu_release_ &&
           __atomic_load_n(&buffer->refcount, __ATOMIC_ACQUIRE) == 1;
}

// Planar 4:2:0 into the two-plane layout: luma as it is, U and V interleaved; 10-bit samples move to the
// top of their 16 bits.
void fillTwoPlaneBuffer(ZQPixelBuffer* buffer, const AVFrame* avframe, bool tenBit)
{
    const int width = buffer->width;
    const int height = buffer->height;
    if (!tenBit) {
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer->data[0] + static_cast<ptrdiff_t>(y) * buffer->stride[0],
                        avframe->data[0] + static_cast<ptrdiff_t>(y) * avframe->linesize[0],
                        static_cast<size_t>(width));
        for (int y = 0; y < buffer->plane_height[1]; ++y) {
            const uint8_t* u = avframe->data[1] + static_cast<ptrdiff_t>(y) * avframe->linesize[1];
            const uint8_t* v = avframe->data[2] + static_cast<ptrdiff_t>(y) * avframe->linesize[2];
            uint8_t* uv = buffer->data[1] + static_cast<ptrdiff_t>(y) * buffer->stride[1];
            for (int x = 0; x < buffer->plane_width[1]; ++x) {
                uv[2 * x] = u[x];
                uv[2 * x + 1] = v[x];
            }
        }
        return;
    }
    for (int y = 0; y < height; ++y) {
        const auto* src =
            reinterpret_cast<const uint16_t*>(avframe->data[0] + static_cast<ptrdiff_t>(y) * avframe->linesize[0]);
        auto* dst = reinterpret_cast<uint16_t*>(buffer->data[0] + static_cast<ptrdiff_t>(y) * buffer->stride[0]);
        for (int x = 0; x < width; ++x)
            dst[x] = static_cast<uint16_t>(src[x] << 6);
    }
    for (int y = 0; y < buffer->plane_height[1]; ++y) {
        const auto* u =
            reinterpret_cast<const uint16_t*>(avframe->data[1] + static_cast<ptrdiff_t>(y) * avframe->linesize[1]);
        const auto* v =
            reinterpret_cast<const uint16_t*>(avframe->data[2] + static_cast<ptrdiff_t>(y) * avframe->linesize[2]);
        auto* uv = reinterpret_cast<uint16_t*>(buffer->data[1] + static_cast<ptrdiff_t>(y) * buffer->stride[1]);
        for (int x = 0; x < buffer->plane_width[1]; ++x) {
            uv[2 * x] = static_cast<uint16_t>(u[x] << 6);
            uv[2 * x + 1] = static_cast<uint16_t>(v[x] << 6);
        }
    }
}

}  // namespace

bool MediaDemuxer::copyPixelBufferFrame(VideoFrame* frame, AVFrame* avframe)
{
    auto* shared = static_cast<VTSharedTextureFrame*>(frame);
    const int32_t format = PixelBufferFormatOf(avframe->format);
    const int width = avframe->width;
    const int height = avframe->height;
    shared->setSize(width, height);
    shared->setColorFormat(zq::md::VFC_HARDWARE);
    shared->setBitsPerChannel(format == ZQ_PIXEL_FORMAT_P010 ? 10 : 8);
    if (format == ZQ_PIXEL_FORMAT_NONE || width <= 0 || height <= 0) {
        shared->updatePixelBuffer(nullptr);
        shared->setPitch(0);
        return false;
    }
    // A buffer the host still holds keeps its picture; the frame then takes a new one.
    ZQPixelBuffer* buffer = shared->pixelBuffer();
    const bool reuse = reusablePixelBuffer(buffer, format, width, height);
    if (!reuse) {
        buffer = zq_pixel_buffer_create_cpu(format, width, height);
        if (!buffer) {
            shared->updatePixelBuffer(nullptr);
            shared->setPitch(0);
            return false;
        }
    }
    fillTwoPlaneBuffer(buffer, avframe, format == ZQ_PIXEL_FORMAT_P010);
    buffer->color_space = avframe->colorspace;
    buffer->color_range = avframe->color_range;
    buffer->color_transfer = avframe->color_trc;
    buffer->color_primaries = avframe->color_primaries;
    buffer->chroma_location = avframe->chroma_location;
    if (!reuse) {
        shared->updatePixelBuffer(buffer);
        zq_pixel_buffer_release(buffer);
    }
    shared->setPitch(buffer->stride[0]);
    return true;
}

void MediaDemuxer::copyRGB32Frame(VideoFrame* frame, AVFrame* avframe)
{
    const int width = avframe->width;
    const int height = avframe->height;
    int size = 0;
    uint8_t* dst = frame->buffer(&size);
    if (!dst || height <= 0 || width <= 0)
        return;
    const int stride = size / height;
    if (stride < width * 4)
        return;
    SwsContext* context = sws_getContext(width, height, static_cast<AVPixelFormat>(avframe->format), width, height,
                                         AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context)
        return;
    UseFrameColour(context, avframe);
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(context, avframe->data, avframe->linesize, 0, height, planes, strides);
    sws_freeContext(context);
    frame->setColorFormat(zq::md::VFC_RGB32);
    frame->setPitch(stride);
    frame->setBitsPerChannel(8);
}

void MediaDemuxer::resolveHDRMetaData(AVFrame* avframe, VideoFrame* frame)
{
    zq::md::HDRMetaData hdr{};
    if (const AVFrameSideData* side = av_frame_get_side_data(avframe, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        const auto* m = reinterpret_cast<const AVMasteringDisplayMetadata*>(side->data);
        if (m->has_primaries) {
            hdr.hasMasteringDisplay = 1;
            hdr.displayPrimaries[0] = static_cast<float>(av_q2d(m->display_primaries[0][0]));
            hdr.displayPrimaries[1] = static_cast<float>(av_q2d(m->display_primaries[0][1]));
            hdr.displayPrimaries[2] = static_cast<float>(av_q2d(m->display_primaries[1][0]));
            hdr.displayPrimaries[3] = static_cast<float>(av_q2d(m->display_primaries[1][1]));
            hdr.bluePrimaryAndWhitePoint[0] = static_cast<float>(av_q2d(m->display_primaries[2][0]));
            hdr.bluePrimaryAndWhitePoint[1] = static_cast<float>(av_q2d(m->display_primaries[2][1]));
            hdr.bluePrimaryAndWhitePoint[2] = static_cast<float>(av_q2d(m->white_point[0]));
            hdr.bluePrimaryAndWhitePoint[3] = static_cast<float>(av_q2d(m->white_point[1]));
        }
        if (m->has_luminance) {
            hdr.hasLuminance = 1;
            hdr.minLuminance = static_cast<float>(av_q2d(m->min_luminance));
            hdr.maxLuminance = static_cast<float>(av_q2d(m->max_luminance));
        }
    }
    if (const AVFrameSideData* side = av_frame_get_side_data(avframe, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        const auto* light = reinterpret_cast<const AVContentLightMetadata*>(side->data);
        hdr.maxCLL = static_cast<int16_t>(light->MaxCLL & 0xffff);
        hdr.maxFALL = static_cast<int16_t>(light->MaxFALL & 0xffff);
    }
    frame->setHDRMetadata(hdr);
}

void MediaDemuxer::appendVideoFrame(VideoFrame* frame)
{
    bool first = false;
    {
        GlobalLockGuard lock(static_cast<Recycler*>(this));
        first = m_readyVideoFrames.empty();
        m_readyVideoFrames.push_back(frame);
    }
    // A host that found the list empty may be waiting for a picture (a seek's, the first one): it hears of it.
    if (first)
        callbackEvents(zq::md::MDT_VideoFrame, nullptr, 0);
}

void MediaDemuxer::recycleAllFreeVideoFrames()
{
    GlobalLockGuard lock(static_cast<Recycler*>(this));
    while (!m_readyVideoFrames.empty()) {
        VideoFrame* frame = m_readyVideoFrames.front();
        m_readyVideoFrames.pop_front();
        if (frame->type() == zq::md::HOT_CALLER_BUFFER) {
            int size = 0;
            uint8_t* content = frame->buffer(&size);
            if (content && size >= static_cast<int>(sizeof(uintptr_t))) {
                uintptr_t address = 0;
                std::memcpy(&address, content, sizeof(address));
                if (address) {
                    const int32_t state = 2;
                    std::memcpy(reinterpret_cast<uint8_t*>(address) + 44, &state, sizeof(state));
                }
            }
        }
        frame->primary()->release();
    }
}

void MediaDemuxer::parseUserUnregisteredSEI(AVPacket* packet, AVRational timeBase)
{
    AVCodecContext* ctx = m_videoCodecContext;
    if (ctx->codec_id != AV_CODEC_ID_H264)
        return;
    m_parsingSEI.reset();
    DecodeSEIFromAVPacket(packet->data, packet->size, ctx->extradata, ctx->extradata_size,
                          &MediaDemuxer::lpfnParseSEIFromAVPacket, this);
    if (!m_parsingSEI)
        return;
    const int64_t pts = packet->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(packet->pts, timeBase, AVRational{1, 1000});
    m_parsingSEI->pts = pts;
    m_seiByPts[pts] = m_parsingSEI;
    m_parsingSEI.reset();
}

void MediaDemuxer::lpfnParseSEIFromAVPacket(int payloadType, void* data, int size, void* user)
{
    // A message shorter than its UUID carries nothing and is skipped.
    if (payloadType != 5 || size < 16 || !data)
        return;
    auto* self = static_cast<MediaDemuxer*>(user);
    if (!self->m_parsingSEI)
        self->m_parsingSEI = std::make_shared<UserUnregisteredSEIInVideo>();
    UserUnregisteredSEIInVideo::Item item;
    std::memcpy(item.uuid, data, 16);
    auto* bytes = static_cast<const uint8_t*>(data);
    item.payload.assign(bytes + 16, bytes + size);
    self->m_parsingSEI->items.push_back(std::move(item));
}

std::shared_ptr<UserUnregisteredSEIInVideo> MediaDemuxer::getSEIByPts(int64_t pts, bool erase)
{
    auto it = m_seiByPts.find(pts);
    if (it == m_seiByPts.end())
        return nullptr;
    std::shared_ptr<UserUnregisteredSEIInVideo> found = it->second;
    if (erase)
        m_seiByPts.erase(it);
    return found;
}

void MediaDemuxer::setSEIIntoFrame(const std::shared_ptr<UserUnregisteredSEIInVideo>& sei, VideoFrame* frame)
{
    if (!sei || sei->items.empty()) {
        frame->setUserUnregisteredSEI(nullptr, 0);
        return;
    }
    std::vector<UserUnregisteredSEIItem2> items;
    items.reserve(sei->items.size());
    for (const auto& item : sei->items)
        items.push_back(UserUnregisteredSEIItem2{item.uuid, static_cast<int32_t>(item.payload.size()),
                                                 item.payload.data()});
    frame->setUserUnregisteredSEI(items.data(), static_cast<int>(items.size()));
}

bool DeinterlaceFilter::push(AVCodecContext* context, AVFrame* frame)
{
    if (m_finished)
        reset();
    _initFilter(context);
    if (!m_ready || FilterLibrary::get()->sourceAddFrame(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return false;
    ++m_held;
    return true;
}

AVFrame* DeinterlaceFilter::pull()
{
    if (!m_ready || m_held <= 0)
        return nullptr;
    AVFrame* out = av_frame_alloc();
    if (!out)
        return nullptr;
    if (FilterLibrary::get()->sinkGetFrame(m_sink, out) < 0) {
        av_frame_free(&out);
        return nullptr;
    }
    --m_held;
    return out;
}

void DeinterlaceFilter::finish()
{
    if (!m_ready || m_finished || m_held <= 0)
        return;
    // An empty frame tells the source the stream ended: the deinterlacer then lets its last picture go.
    if (FilterLibrary::get()->sourceAddFrame(m_source, nullptr, 0) < 0)
        m_held = 0;
    m_finished = true;
}

void DeinterlaceFilter::reset()
{
    _freeFilter();
    m_width = m_height = 0;
}

bool DeinterlaceFilter::_initFilter(AVCodecContext* context)
{
    if (context->width == m_width && context->height == m_height)
        return m_ready;
    _freeFilter();
    m_width = context->width;
    m_height = context->height;
    const FilterLibrary* filters = FilterLibrary::get();
    if (!filters)
        return false;
    m_graph = filters->graphAlloc();
    if (!m_graph)
        return false;
    char args[1024];
    const AVRational tb = context->pkt_timebase.den ? context->pkt_timebase : AVRational{1, 1000};
    const AVRational sar = context->sample_aspect_ratio.den ? context->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", context->width,
                  context->height, context->pix_fmt, tb.num, tb.den, sar.num, sar.den);
    if (filters->graphCreateFilter(&m_source, filters->getByName("buffer"), "in", args, nullptr, m_graph) < 0 ||
        filters->graphCreateFilter(&m_yadif, filters->getByName("yadif"), "yadif",
                                   "mode=send_frame:parity=auto:deint=interlaced", nullptr, m_graph) < 0 ||
        filters->graphCreateFilter(&m_sink, filters->getByName("buffersink"), "out", nullptr, nullptr, m_graph) < 0)
        return false;
    const enum AVPixelFormat formats[] = {context->pix_fmt, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(m_sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
        filters->link(m_source, 0, m_yadif, 0) < 0 || filters->link(m_yadif, 0, m_sink, 0) < 0 ||
        filters->graphConfig(m_graph, nullptr) < 0)
        return false;
    m_ready = true;
    return true;
}

void DeinterlaceFilter::_freeFilter()
{
    m_ready = false;
    m_finished = false;
    m_held = 0;
    // Freeing the graph frees the filters in it.
    if (m_graph)
        FilterLibrary::get()->graphFree(&m_graph);
    m_source = m_yadif = m_sink = nullptr;
}
