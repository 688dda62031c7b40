// Bitstream walking: start-code and length-prefixed NAL units, SEI messages of H.264.
#include "util/Bitstream.h"

namespace {

struct RawNal {
    const uint8_t* data;
    int32_t size;
};

// Finds 00 00 01 at or after p; returns end when there is none.
const uint8_t* findStartCode(const uint8_t* p, const uint8_t* end)
{
    for (; end - p >= 3; ++p)
        if (p[0] == 0 && p[1] == 0 && p[2] == 1)
            return p;
    return end;
}

void splitStartCodes(const uint8_t* data, const uint8_t* end, std::vector<RawNal>& out)
{
    const uint8_t* code = findStartCode(data, end);
    while (code < end) {
        const uint8_t* unit = code + 3;
        const uint8_t* next = findStartCode(unit, end);
        if (next > unit)
            out.push_back({unit, static_cast<int32_t>(next - unit)});
        code = next;
    }
}

void splitLengthPrefixed(const uint8_t* data, const uint8_t* end, int lengthSize, std::vector<RawNal>& out)
{
    const uint8_t* p = data;
    while (end - p > lengthSize) {
        uint64_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | p[i];
        const uint64_t topBit = uint64_t{1} << (lengthSize * 8 - 1);
        p += lengthSize;
        if ((length & topBit) || length > static_cast<uint64_t>(end - p))
            break;
        if (length > 0)
            out.push_back({p, static_cast<int32_t>(length)});
        p += length;
    }
}

bool startsWithStartCode(const uint8_t* extradata)
{
    return extradata[0] == 0 && extradata[1] == 0 && extradata[2] == 0 && extradata[3] == 1;
}

std::vector<RawNal> h264Units(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize)
{
    std::vector<RawNal> units;
    if (!data || !end || end <= data)
        return units;
    if (!extradata || extradataSize <= 6 || startsWithStartCode(extradata)) {
        splitStartCodes(data, end, units);
        return units;
    }
    // The reserved bits of an avcC record are set; a record without them is not one.
    if (extradata[5] < 0xE0 || extradata[4] < 0xFC)
        return units;
    splitLengthPrefixed(data, end, (extradata[4] & 0x03) + 1, units);
    return units;
}

std::vector<RawNal> hevcUnits(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize)
{
    std::vector<RawNal> units;
    if (!data || !end || end <= data)
        return units;
    if (!extradata || extradataSize <= 23 || startsWithStartCode(extradata)) {
        splitStartCodes(data, end, units);
        return units;
    }
    splitLengthPrefixed(data, end, (extradata[21] & 0x03) + 1, units);
    return units;
}

// One run of 0xFF bytes (255 each) plus a final byte; false when the unit ends first.
bool readSEIValue(const uint8_t*& p, const uint8_t* end, int& value)
{
    value = 0;
    while (p < end && *p == 0xFF) {
        value += 255;
        ++p;
    }
    if (p >= end)
        return false;
    value += *p++;
    return true;
}

}  // namespace

void GetNalsFromH264Bitstream(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize,
                              std::vector<H264NAL>& out)
{
    out.clear();
    for (const RawNal& unit : h264Units(data, end, extradata, extradataSize))
        out.push_back({unit.size, unit.data[0] & 0x1F, unit.data});
}

void GetNalsFromHEVCBitstream(const uint8_t* data, const uint8_t* end, const uint8_t* extradata, int extradataSize,
                              std::vector<HEVCNAL>& out)
{
    out.clear();
    for (const RawNal& unit : hevcUnits(data, end, extradata, extradataSize))
        out.push_back({unit.size, (unit.data[0] >> 1) & 0x3F, unit.data});
}

bool IsDropableVideoPacket(const AVPacket* packet, const AVCodecContext* context)
{
    if (!packet || !context || !packet->data || packet->size <= 0)
        return false;
    const uint8_t* end = packet->data + packet->size;
    if (context->codec_id == AV_CODEC_ID_H264) {
        std::vector<H264NAL> units;
        GetNalsFromH264Bitstream(packet->data, end, context->extradata, context->extradata_size, units);
        for (const H264NAL& unit : units)
            if (unit.type == 1 && (unit.data[0] & 0x60) == 0)
                return true;
        return false;
    }
    if (context->codec_id == AV_CODEC_ID_HEVC) {
        std::vector<HEVCNAL> units;
        GetNalsFromHEVCBitstream(packet->data, end, context->extradata, context->extradata_size, units);
        for (const HEVCNAL& unit : units)
            if (unit.type < 9 && unit.type != 1 && unit.type != 3 && unit.type != 5 && unit.type != 7)
                return true;
        return false;
    }
    return false;
}

void DecodeSEIFromAVPacket(const void* data, int size, const void* extradata, int extradataSize, SEICallback onSEI,
                           void* user)
{
    if (!data || size <= 0 || !onSEI)
        return;
    const auto* begin = static_cast<const uint8_t*>(data);
    std::vector<H264NAL> units;
    GetNalsFromH264Bitstream(begin, begin + size, static_cast<const uint8_t*>(extradata), extradataSize, units);
    for (const H264NAL& unit : units) {
        if (unit.type != 6)
            continue;
        const uint8_t* unitEnd = unit.data + unit.size;
        const uint8_t* p = unit.data + 1;
        int payloadType = 0;
        int payloadSize = 0;
        if (!readSEIValue(p, unitEnd, payloadType) || !readSEIValue(p, unitEnd, payloadSize))
            continue;
        if (payloadSize > unitEnd - p) {
            onSEI(payloadType, nullptr, 0, user);
            continue;
        }
        std::vector<uint8_t> payload;
        payload.reserve(static_cast<size_t>(payloadSize));
        int zeros = 0;
        // Each removed 03 of a 00 00 03 lengthens the coded extent by one byte, up to the unit's end.
        for (const uint8_t* q = p; q < unitEnd && static_cast<int>(payload.size()) < payloadSize; ++q) {
            if (zeros >= 2 && *q == 0x03) {
                zeros = 0;
                continue;
            }
            payload.push_back(*q);
            zeros = *q == 0 ? zeros + 1 : 0;
        }
        onSEI(payloadType, payload.data(), static_cast<int>(payload.size()), user);
    }
}
