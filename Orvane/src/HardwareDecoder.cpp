// Default decoding functions and the hardware decoder made for a decoder object.
#include "HardwareDecoder.h"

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
    return new NoHardwareDecoder(type);
}
