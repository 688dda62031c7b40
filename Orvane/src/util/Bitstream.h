// NAL units of H.264 and HEVC packets, droppable-packet test and the first SEI message of each SEI unit.
#pragma once
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct H264NAL {
    int32_t size;  // bytes, header byte included
    int32_t type;  // first byte & 0x1F
    const uint8_t* data;
};

struct HEVCNAL {
    int32_t size;
    int32_t type;  // (first byte >> 1) & 0x3F
    const uint8_t* data;
};

void GetNalsFromH264Bitstream(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize,
                              std::vector<H264NAL>& out);
void GetNalsFromHEVCBitstream(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize,
                              std::vector<HEVCNAL>& out);
// True for packets no other picture refers to (non-reference slices, sub-layer non-reference pictures).
bool IsDropableVideoPacket(const AVPacket* packet, const AVCodecContext* context);

using SEICallback = void (*)(int payloadType, void* payload, int payloadSize, void* user);
// For each SEI unit of an H.264 packet, its first message without emulation-prevention bytes.
void DecodeSEIFromAVPacket(const void* data, int size, const void* extradata, int extradataSize, SEICallback onSEI,
                           void* user);
