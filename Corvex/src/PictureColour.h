// How a picture's samples become the display's RGB, from the picture's own tags: matrix, range,
// primaries and chroma siting. Only an untagged picture takes the size rule (BT.601 below 720
// lines, BT.709 from there). The screen, picture files, GIFs and thumbnails all convert through this.
#pragma once
#include <cstdint>

#include "ZQPixelBuffer.h"

namespace Corvex {

struct PictureColour {
    unsigned matrix = 1;       // 1 BT.601, 2 BT.709, 3 BT.2020 (the decoder's matrix codes)
    bool fullRange = false;    // full (JPEG) range samples
    unsigned primaries = 0;    // the decoder's primaries code of the picture, 0 unknown
    // RGB = m * (yuv + offset), with Y, U and V as fractions of the samples' full scale; row-major.
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float offset[3] = {0, 0, 0};
    // Linear RGB in the picture's primaries to linear RGB in the display's (BT.709); row-major.
    bool convertsPrimaries = false;
    float toDisplay[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Chroma sampling position relative to a centred one, in chroma samples (x, y).
    float chromaShift[2] = {0, 0};
    // Luma weights of the matrix: the grey the picture adjustments keep.
    float luma[3] = {0.299f, 0.587f, 0.114f};
};

// hdrTransfer 1 (PQ) or 2 (HLG): an untagged picture is BT.2020, and its primaries are left to the
// tone mapping.
PictureColour pictureColour(const ZQPixelBuffer& picture, int hdrTransfer = 0);

// The matrix code of an ffmpeg colour space number, 0 when it names none we draw.
unsigned matrixCodeOf(int colorSpace);
// The primaries code of an ffmpeg colour primaries number, 0 when unknown.
unsigned primariesCodeOf(int colorPrimaries);

// The SDR display's curve (BT.1886 with a zero black level) and its inverse, on 0..1: primaries
// are converted in the light the display makes.
float sdrToLinear(float e);
float linearToSdr(float l);

}  // namespace Corvex
