// The colour description of a decoded picture, carried in the producer's own bits of a video
// frame's flags() (bits 7 and up), so that a frame in main memory tells its host the matrix,
// range, primaries, transfer and chroma siting its stream declares. Values are the numbers
// ffmpeg uses (ISO/IEC 23091-2 code points; range 0 unspecified, 1 limited, 2 full; chroma
// location 0 unspecified, 1 left, 2 centre, 3 top left, ...).
#pragma once
#include <cstdint>

namespace zq::md {

struct FrameColour {
    int matrix = 2;  // unspecified
    int range = 0;
    int primaries = 2;
    int transfer = 2;
    int chromaLocation = 0;
};

// Set when the frame carries a colour description; a frame without it says nothing.
constexpr int kFrameColourPresent = 1 << 7;
constexpr int kFrameColourMask = int(0x0FFFFF80u);

// matrix: bits 8-11, range: 12-13, primaries: 14-18, transfer: 19-23, chroma location: 24-26.
inline int packFrameColour(const FrameColour& c)
{
    const auto field = [](int v, int bits, int fallback) {
        return v >= 0 && v < (1 << bits) ? v : fallback;
    };
    return kFrameColourPresent | field(c.matrix, 4, 2) << 8 | field(c.range, 2, 0) << 12 |
           field(c.primaries, 5, 2) << 14 | field(c.transfer, 5, 2) << 19 | field(c.chromaLocation, 3, 0) << 24;
}

// False (and c untouched) when the flags carry no colour description.
inline bool unpackFrameColour(int flags, FrameColour& c)
{
    if (!(flags & kFrameColourPresent))
        return false;
    c.matrix = flags >> 8 & 0xF;
    c.range = flags >> 12 & 0x3;
    c.primaries = flags >> 14 & 0x1F;
    c.transfer = flags >> 19 & 0x1F;
    c.chromaLocation = flags >> 24 & 0x7;
    return true;
}

}  // namespace zq::md
