#include "orvane/PictureScaler.h"

#include <algorithm>
#include <new>
#include <thread>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "util/FrameColourOf.h"

struct OrvanePictureScaler {
    SwsContext* context = nullptr;
    int sourceFormat = -1, sourceWidth = 0, sourceHeight = 0;
    int targetFormat = -1, width = 0, height = 0;
};

namespace {

// The planes belong to the caller: the scaler only borrows them for one call.
void lendOnly(void*, uint8_t*) {}

AVPixelFormat avFormatOf(int32_t format)
{
    switch (format) {
    case ZQ_PIXEL_FORMAT_BGRA: return AV_PIX_FMT_BGRA;
    case ZQ_PIXEL_FORMAT_NV12: return AV_PIX_FMT_NV12;
    case ZQ_PIXEL_FORMAT_P010: return AV_PIX_FMT_P010LE;
    case ZQ_PIXEL_FORMAT_I420: return AV_PIX_FMT_YUV420P;
    case ZQ_PIXEL_FORMAT_I420P10LE: return AV_PIX_FMT_YUV420P10LE;
    case ZQ_PIXEL_FORMAT_I422: return AV_PIX_FMT_YUV422P;
    case ZQ_PIXEL_FORMAT_I444: return AV_PIX_FMT_YUV444P;
    default: return AV_PIX_FMT_NONE;
    }
}

bool describes(const ZQPixelBuffer& b)
{
    const int planes = zq_pixel_format_plane_count(b.format);
    if (planes == 0 || b.width <= 0 || b.height <= 0 || b.plane_count < planes)
        return false;
    for (int i = 0; i < planes; ++i)
        if (!b.data[i] || b.stride[i] <= 0)
            return false;
    return true;
}

SwsContext* makeContext(const ZQPixelBuffer& picture, AVPixelFormat from, const ZQPixelBuffer& out, AVPixelFormat to)
{
    SwsContext* context = sws_alloc_context();
    if (!context)
        return nullptr;
    av_opt_set_int(context, "srcw", picture.width, 0);
    av_opt_set_int(context, "srch", picture.height, 0);
    av_opt_set_int(context, "src_format", from, 0);
    av_opt_set_int(context, "dstw", out.width, 0);
    av_opt_set_int(context, "dsth", out.height, 0);
    av_opt_set_int(context, "dst_format", to, 0);
    av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0);
    // Chroma is read where the picture sites it and written centred on its samples.
    if (from != AV_PIX_FMT_BGRA) {
        const ChromaSiting siting =
            ChromaSitingOf(picture.struct_size >= sizeof(ZQPixelBuffer) ? picture.chroma_location : 0);
        av_opt_set_int(context, "src_h_chr_pos", siting.left ? 0 : 128, 0);
        av_opt_set_int(context, "src_v_chr_pos", siting.top ? 0 : siting.bottom ? 256 : 128, 0);
        av_opt_set_int(context, "dst_h_chr_pos", 128, 0);
        av_opt_set_int(context, "dst_v_chr_pos", 128, 0);
    }
    // Pictures of more than about two million pixels share the work among a few threads, so that a 4K
    // picture is ready in a frame's time on the painting thread.
    const int64_t pixels = int64_t(picture.width) * picture.height;
    const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
    av_opt_set_int(context, "threads", std::clamp<int64_t>(pixels / 2000000, 1, std::min<int64_t>(4, cores)), 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

// Lends the planes of a pixel buffer to a frame for one scaling call.
bool lend(const ZQPixelBuffer& b, AVPixelFormat format, AVFrame* frame, int flags)
{
    frame->format = format;
    frame->width = b.width;
    frame->height = b.height;
    for (int i = 0; i < zq_pixel_format_plane_count(b.format); ++i) {
        int32_t planeWidth = 0, planeHeight = 0;
        zq_pixel_format_plane_size(b.format, i, b.width, b.height, &planeWidth, &planeHeight);
        frame->data[i] = b.data[i];
        frame->linesize[i] = b.stride[i];
        frame->buf[i] = av_buffer_create(b.data[i], size_t(b.stride[i]) * planeHeight, lendOnly, nullptr, flags);
        if (!frame->buf[i])
            return false;
    }
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ScalePicture(OrvanePictureScaler** scaler,
                                                                   const ZQPixelBuffer* picture, ZQPixelBuffer* out)
{
    if (!scaler || !picture || !out || !describes(*picture) || !describes(*out))
        return -1;
    const AVPixelFormat from = avFormatOf(picture->format);
    const AVPixelFormat to = out->format == ZQ_PIXEL_FORMAT_I420   ? AV_PIX_FMT_YUV420P
                             : out->format == ZQ_PIXEL_FORMAT_I422 ? AV_PIX_FMT_YUV422P
                             : out->format == ZQ_PIXEL_FORMAT_I444 ? AV_PIX_FMT_YUV444P
                             : out->format == ZQ_PIXEL_FORMAT_BGRA ? AV_PIX_FMT_BGRA
                                                                   : AV_PIX_FMT_NONE;
    if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE)
        return -1;
    OrvanePictureScaler* s = *scaler;
    if (!s) {
        s = new (std::nothrow) OrvanePictureScaler;
        if (!s)
            return -1;
        *scaler = s;
    }
    if (!s->context || s->sourceFormat != from || s->sourceWidth != picture->width ||
        s->sourceHeight != picture->height || s->targetFormat != to || s->width != out->width ||
        s->height != out->height) {
        sws_freeContext(s->context);
        s->context = makeContext(*picture, from, *out, to);
        s->sourceFormat = from;
        s->sourceWidth = picture->width;
        s->sourceHeight = picture->height;
        s->targetFormat = to;
        s->width = out->width;
        s->height = out->height;
        if (!s->context)
            return -1;
    }
    // The frame interface is the one that shares the work among the context's threads; it holds
    // references to both pictures while it runs, so each plane is lent to it without a copy.
    AVFrame* source = av_frame_alloc();
    AVFrame* target = av_frame_alloc();
    const bool lent = source && target && lend(*picture, from, source, AV_BUFFER_FLAG_READONLY) && lend(*out, to, target, 0);
    const int result = lent && sws_scale_frame(s->context, target, source) >= 0 ? 0 : -1;
    av_frame_free(&source);
    av_frame_free(&target);
    return result;
}

extern "C" __attribute__((visibility("default"))) void FreePictureScaler(OrvanePictureScaler* scaler)
{
    if (!scaler)
        return;
    sws_freeContext(scaler->context);
    delete scaler;
}
