// The hardware decoder abstraction the video thread talks to, and the decoding functions it calls.
#pragma once
#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "orvane/FrameBuffer.h"
#include "orvane/OrvaneEvents.h"
#include "orvane/OrvaneOptions.h"

class VideoFrame;

struct VideoSize {
    int32_t width;
    int32_t height;
};

// The three decoding calls of the video thread; the defaults are ffmpeg's send/receive pair.
struct IDecoder {
    int (*sendPacket)(AVCodecContext* context, const AVPacket* packet);
    int (*receiveFrame)(AVCodecContext* context, AVFrame* frame);
    void (*flush)(AVCodecContext* context);
};

int defaultSendPacket(AVCodecContext* context, const AVPacket* packet);
int defaultReceiveFrame(AVCodecContext* context, AVFrame* frame);
void defaultFlush(AVCodecContext* context);

using HardwareEventFunction = void (*)(zq::md::OrvaneEvent event, void* data, int size, void* user);

// Reference counted by itself; the virtual order is part of the contract.
class HardwareDecoder {
public:
    HardwareDecoder() = default;
    virtual ~HardwareDecoder() = default;
    virtual bool Init(const VideoSize& size, const VideoSize& codedSize, AVCodecID codec, AVPixelFormat format,
                      void* device, int adaptorIndex)
    {
        return false;
    }
    virtual bool onGetDecodedFrame(AVFrame* frame, VideoFrame* out, bool deinterlace) { return false; }
    virtual void ConnectVideoContext(AVCodecContext* context) {}
    virtual void destroy() {}
    virtual void resetFrameStatus() {}
    virtual bool hasAbility() { return false; }
    virtual void setOutputType(zq::md::HardwareOutputType type) {}
    virtual zq::md::HardwareOutputType getOutputType() { return zq::md::HOT_CPU_FRAME; }
    virtual bool createRenderTarget(void**, void**, int*, int*) { return false; }
    virtual bool reset(int, int) { return false; }
    virtual bool getVideoDeviceName(char* name) { return false; }
    virtual void onDecodePacket(AVPacket* packet, AVCodecContext* context) {}
    virtual zq::md::HardwareDecoderType type() { return zq::md::HDT_NONE; }
    virtual void setVideoProcessingEnable(bool on) {}
    virtual bool setoutputSize(const zq::md::HDOutputImage& image) { return false; }
    virtual bool getoutputSize(VideoSize& size) { return false; }
    virtual int addRef() { return ++m_refCount; }
    virtual int release()
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    virtual void onDecodedPacket(AVPacket* packet, AVCodecContext* context) {}
    virtual void getCustomDecoder(IDecoder& decoder) {}

    void setEventFunction(HardwareEventFunction function, void* user)
    {
        m_eventFunction = function;
        m_eventUser = user;
    }
    void setTimeBase(AVRational timeBase) { m_timeBase = timeBase; }

protected:
    std::atomic<int32_t> m_refCount{1};
    HardwareEventFunction m_eventFunction = nullptr;
    void* m_eventUser = nullptr;
    AVRational m_timeBase{1, 1000};
};

// The default type decodes through VA-API; any other type asked for gets a decoder that reports that type
// and no ability, so the video thread stays in software mode without re-creating decoders at each key packet.
HardwareDecoder* CreateHardwareDecoder(zq::md::HardwareDecoderType type);

// The picture size asked of a host allocator for a frame of `frame` size whose codec-aligned size is
// `aligned`: a spare row when the frame's height is already a multiple of the alignment, both rounded up to it.
VideoSize ZeroCopyRequestSize(VideoSize frame, VideoSize aligned, int alignment);

// A new pixel-buffer frame of the given output type (one reference, no buffer yet), sized by the hardware
// decoder's output size, or by `size` when the decoder has none (pictures of the software decoder).
VideoFrame* CreateHardwareFrame(HardwareDecoder* decoder, zq::md::HardwareOutputType type, const VideoSize& size);

// The pixel-buffer format a software picture of this ffmpeg format is handed out in: NV12 for 8-bit
// 4:2:0, P010 for 10-bit 4:2:0; ZQ_PIXEL_FORMAT_NONE for formats that stay CPU frames.
int32_t PixelBufferFormatOf(int avPixelFormat);
