// Default decoding functions and the hardware decoder made for a decoder object.
#include "HardwareDecoder.h"

#include "VaapiDecoder.h"
#include "ZQPixelBuffer.h"
#include "framemanager/FrameFactories.h"
#include "framemanager/VTSharedTextureFrame.h"

int defaultSendPacket(AVCodecContext* context, const AVPacket* packet)
{
    return avcodec_send_packet(context, packet);
}

int defaultReceiveFrame(AVCodecContext* context, AVFrame* frame)
{
    return avcodec_receive_frame(context, frame);
}

void defaultFlush(AVCodecContext* context) {}

namespace {

// Init fails, so the first key packet reports MDT_HardwareDecoding 0 and decoding stays in software;
// hasAbility() stays false, so no switch to hardware is ever tried.
class NoHardwareDecoder : public HardwareDecoder {
public:
    explicit NoHardwareDecoder(zq::md::HardwareDecoderType type) : m_type(type) {}
    zq::md::HardwareDecoderType type() override { return m_type; }

private:
    zq::md::HardwareDecoderType m_type;
};

}  // namespace

HardwareDecoder* CreateHardwareDecoder(zq::md::HardwareDecoderType type)
{
    if (type == zq::md::HDT_DEFAULT)
        return new VaapiDecoder();
    return new NoHardwareDecoder(type);
}

VideoSize ZeroCopyRequestSize(VideoSize frame, VideoSize aligned, int alignment)
{
    if (alignment <= 0)
        return aligned;
    int height = aligned.height;
    if (frame.height % alignment == 0)
        height += 1;
    auto up = [alignment](int v) { return (v + alignment - 1) / alignment * alignment; };
    return VideoSize{up(aligned.width), up(height)};
}

VideoFrame* CreateHardwareFrame(HardwareDecoder* decoder, zq::md::HardwareOutputType type, const VideoSize& size)
{
    void* out = nullptr;
    g_siu_factory_VTSharedTextureFrame.createObject(nullptr, "IVideoFrameBuffer", &out);
    if (!out)
        return nullptr;
    auto* frame = static_cast<VTSharedTextureFrame*>(
        static_cast<VideoFrame*>(static_cast<zq::md::IVideoFrameBuffer*>(out)));
    VideoSize output = size;
    VideoSize decoderSize{0, 0};
    if (decoder && decoder->getoutputSize(decoderSize) && decoderSize.width > 0 && decoderSize.height > 0)
        output = decoderSize;
    frame->setOutputType(type);
    frame->construct(output.width, output.height, nullptr, type);
    return frame;
}

int32_t PixelBufferFormatOf(int avPixelFormat)
{
    switch (avPixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: return ZQ_PIXEL_FORMAT_NV12;
    case AV_PIX_FMT_YUV420P10LE: return ZQ_PIXEL_FORMAT_P010;
    default: return ZQ_PIXEL_FORMAT_NONE;
    }
}
