#include "VaapiDecoder.h"

#include <cstring>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include "ZQPixelBuffer.h"
#include "framemanager/VTSharedTextureFrame.h"
#include "framemanager/VideoFrame.h"
#include "videocommon/MediaLog.h"

VaapiDecoder::~VaapiDecoder()
{
    av_frame_free(&m_transfer);
    av_buffer_unref(&m_device);
}

bool VaapiDecoder::Init(const VideoSize& size, const VideoSize& codedSize, AVCodecID codec, AVPixelFormat format,
                        void* device, int adaptorIndex)
{
    m_size = size;
    m_outputSize = size;
    // The device bytes (kept NUL-terminated by the decoder object) name a render node.
    const std::string path = device ? std::string(static_cast<const char*>(device)) : std::string();
    if (!m_device && (!m_deviceTried || path != m_devicePath)) {
        m_deviceTried = true;
        m_devicePath = path;
        const int ret = av_hwdevice_ctx_create(&m_device, AV_HWDEVICE_TYPE_VAAPI, path.empty() ? nullptr : path.c_str(),
                                               nullptr, 0);
        if (ret < 0) {
            char text[128] = {0};
            av_strerror(ret, text, sizeof(text));
            // Told once per device: without one every stream decodes in software.
            MediaLog("%s, no VA-API device%s%s: %s", "VaapiDecoder", path.empty() ? "" : " at ", path.c_str(), text);
            m_device = nullptr;
        }
    }
    m_ability = m_device != nullptr;
    m_formatNegotiated = false;
    return m_ability;
}

AVPixelFormat VaapiDecoder::getFormat(AVCodecContext* context, const AVPixelFormat* formats)
{
    auto* self = static_cast<VaapiDecoder*>(context->opaque);
    if (self)
        self->m_formatNegotiated = true;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_VAAPI)
            return *f;
    }
    // The stream is not one the device decodes: the first software format ffmpeg offers.
    if (self)
        self->m_ability = false;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *f;
    }
    return formats[0];
}

void VaapiDecoder::ConnectVideoContext(AVCodecContext* context)
{
    if (!m_device)
        return;
    m_context = context;
    context->opaque = this;
    context->get_format = &VaapiDecoder::getFormat;
    av_buffer_unref(&context->hw_device_ctx);
    context->hw_device_ctx = av_buffer_ref(m_device);
    // Surfaces come back in decode order from one thread; frame threading would hold many of them.
    context->thread_count = 1;
}

void VaapiDecoder::destroy()
{
    av_frame_free(&m_transfer);
    av_buffer_unref(&m_device);
    m_deviceTried = false;
    m_context = nullptr;
    m_ability = false;
}

bool VaapiDecoder::getVideoDeviceName(char* name)
{
    if (!m_device || !name)
        return false;
    const std::string text = m_devicePath.empty() ? std::string("VA-API") : "VA-API " + m_devicePath;
    std::strncpy(name, text.c_str(), 254);
    return true;
}

bool VaapiDecoder::setoutputSize(const zq::md::HDOutputImage& image)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    const VideoSize even{(image.width + 1) & ~1, (image.height + 1) & ~1};
    if (even.width == m_outputSize.width && even.height == m_outputSize.height) {
        MediaLog("%s,same size width:%d,height:%d", "setoutputSize", even.width, even.height);
        return false;
    }
    m_outputSize = even;
    return true;
}

bool VaapiDecoder::getoutputSize(VideoSize& size)
{
    size = m_outputSize;
    return true;
}

void VaapiDecoder::onDecodedPacket(AVPacket*, AVCodecContext* context)
{
    // A packet went in and ffmpeg never asked for a format: it will not use the device for this stream.
    if (!m_formatNegotiated && context == m_context && context->hw_device_ctx && avcodec_is_open(context) &&
        context->pix_fmt != AV_PIX_FMT_NONE && context->pix_fmt != AV_PIX_FMT_VAAPI)
        m_ability = false;
}

bool VaapiDecoder::onGetDecodedFrame(AVFrame* frame, VideoFrame* out, bool)
{
    if (!frame || !out || frame->format != AV_PIX_FMT_VAAPI)
        return false;
    if (!m_transfer)
        m_transfer = av_frame_alloc();
    if (!m_transfer)
        return false;
    av_frame_unref(m_transfer);
    const int ret = av_hwframe_transfer_data(m_transfer, frame, 0);
    if (ret < 0)
        return false;
    AVFrame* sw = m_transfer;
    const bool tenBit = sw->format == AV_PIX_FMT_P010LE;
    if (sw->format != AV_PIX_FMT_NV12 && !tenBit)
        return false;
    const int bytes = tenBit ? 2 : 1;
    const int width = frame->width;
    const int height = frame->height;
    const int chromaRows = (height + 1) / 2;
    const int row = ((width + 1) / 2) * 2 * bytes;  // a luma row and an interleaved chroma row, same bytes
    if (out->type() != zq::md::HOT_CPU_FRAME) {
        auto* shared = static_cast<VTSharedTextureFrame*>(out);
        ZQPixelBuffer* buffer = zq_pixel_buffer_create_cpu(tenBit ? ZQ_PIXEL_FORMAT_P010 : ZQ_PIXEL_FORMAT_NV12,
                                                           width, height);
        if (!buffer)
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer->data[0] + static_cast<ptrdiff_t>(y) * buffer->stride[0],
                        sw->data[0] + static_cast<ptrdiff_t>(y) * sw->linesize[0], static_cast<size_t>(width * bytes));
        for (int y = 0; y < buffer->plane_height[1]; ++y)
            std::memcpy(buffer->data[1] + static_cast<ptrdiff_t>(y) * buffer->stride[1],
                        sw->data[1] + static_cast<ptrdiff_t>(y) * sw->linesize[1],
                        static_cast<size_t>(buffer->plane_width[1] * 2 * bytes));
        buffer->color_space = frame->colorspace;
        buffer->color_range = frame->color_range;
        buffer->color_transfer = frame->color_trc;
        buffer->color_primaries = frame->color_primaries;
        buffer->chroma_location = frame->chroma_location;
        shared->setSize(width, height);
        shared->setColorFormat(zq::md::VFC_HARDWARE);
        shared->setBitsPerChannel(tenBit ? 10 : 8);
        shared->updatePixelBuffer(buffer);
        zq_pixel_buffer_release(buffer);
        shared->setPitch(buffer->stride[0]);
        return true;
    }
    // A CPU frame holds the planes one after the other, rows of plane 0's pitch.
    out->resetPosition();
    for (int y = 0; y < height; ++y)
        out->appendBuffer(sw->data[0] + static_cast<ptrdiff_t>(y) * sw->linesize[0], row);
    for (int y = 0; y < chromaRows; ++y)
        out->appendBuffer(sw->data[1] + static_cast<ptrdiff_t>(y) * sw->linesize[1], row);
    out->setPitch(row);
    out->setBitsPerChannel(tenBit ? 10 : 8);
    return true;
}
