// Hardware decoding through ffmpeg's VA-API device context: the decoder asks ffmpeg for VA surfaces and
// reads each picture back into the frame the host takes (CPU planes or a two-plane pixel buffer).
#pragma once
#include <string>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include "HardwareDecoder.h"

class VaapiDecoder : public HardwareDecoder {
public:
    ~VaapiDecoder() override;

    // Opens the device once (the render node named by `device`, a path text, or libva's default) and keeps it
    // for every stream of the decoder; false when no VA-API device opens.
    bool Init(const VideoSize& size, const VideoSize& codedSize, AVCodecID codec, AVPixelFormat format, void* device,
              int adaptorIndex) override;
    bool onGetDecodedFrame(AVFrame* frame, VideoFrame* out, bool deinterlace) override;
    void ConnectVideoContext(AVCodecContext* context) override;
    void destroy() override;
    bool hasAbility() override { return m_ability; }
    void setOutputType(zq::md::HardwareOutputType type) override { m_outputType = type; }
    zq::md::HardwareOutputType getOutputType() override { return m_outputType; }
    bool getVideoDeviceName(char* name) override;
    zq::md::HardwareDecoderType type() override { return zq::md::HDT_DEFAULT; }
    void setVideoProcessingEnable(bool on) override { m_videoProcessing = on; }
    bool setoutputSize(const zq::md::HDOutputImage& image) override;
    bool getoutputSize(VideoSize& size) override;
    void onDecodedPacket(AVPacket* packet, AVCodecContext* context) override;

    static AVPixelFormat getFormat(AVCodecContext* context, const AVPixelFormat* formats);

private:
    VideoSize m_size{0, 0};
    VideoSize m_outputSize{0, 0};
    bool m_ability = false;
    bool m_formatNegotiated = false;
    bool m_videoProcessing = true;
    zq::md::HardwareOutputType m_outputType = zq::md::HOT_PIXEL_BUFFER;
    AVBufferRef* m_device = nullptr;
    std::string m_devicePath;
    bool m_deviceTried = false;
    AVCodecContext* m_context = nullptr;  // the context whose get_format we answer
    AVFrame* m_transfer = nullptr;        // the picture read back from its surface
};
