#include "PictureColour.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ModuleLoader.h"
#include "orvane/ColorTransform.h"

namespace Corvex {
namespace {

// ffmpeg's numbers for the tags read here.
enum {
    kSpaceBT709 = 1, kSpaceUnspecified = 2, kSpaceFCC = 4, kSpaceBT470BG = 5, kSpaceSMPTE170M = 6,
    kSpaceSMPTE240M = 7, kSpaceBT2020NCL = 9, kSpaceBT2020CL = 10,
};
enum { kRangeFull = 2 };
enum { kLocLeft = 1, kLocCentre = 2, kLocTopLeft = 3, kLocTop = 4, kLocBottomLeft = 5, kLocBottom = 6 };

GetColorTransformMatrixFn decoderMatrices()
{
    static GetColorTransformMatrixFn fn = [] {
        const Modules& mods = modules();
        return mods.orvaneHandle
                   ? reinterpret_cast<GetColorTransformMatrixFn>(dlsym(mods.orvaneHandle, "GetColorTransformMatrix"))
                   : nullptr;
    }();
    return fn;
}

// The video-range matrix of a code as the decoder gives it, for when its module offers none.
void ownMatrices(unsigned matrix, int bitDepth, float out[16])
{
    const double kr = matrix == 2 ? 0.2126 : matrix == 3 ? 0.2627 : 0.299;
    const double kb = matrix == 2 ? 0.0722 : matrix == 3 ? 0.0593 : 0.114;
    const double kg = 1 - kr - kb, s = 255.0 / 219.0, c = 255.0 / 224.0;
    const double lumaOffset = bitDepth == 10 ? 64.0 / 1023.0 : 16.0 / 255.0;
    const double chromaOffset = bitDepth == 10 ? 512.0 / 1023.0 : 128.0 / 255.0;
    const double m[16] = {s, 0, 2 * (1 - kr) * c, -lumaOffset,
                          s, -2 * kb * (1 - kb) / kg * c, -2 * kr * (1 - kr) / kg * c, -chromaOffset,
                          s, 2 * (1 - kb) * c, 0, -chromaOffset,
                          0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        out[i] = float(m[i]);
}

int bitDepthOf(int32_t format)
{
    return format == ZQ_PIXEL_FORMAT_P010 || format == ZQ_PIXEL_FORMAT_I420P10LE ? 10 : 8;
}

}  // namespace

unsigned matrixCodeOf(int space)
{
    switch (space) {
    case kSpaceBT709:
    case kSpaceSMPTE240M: return 2;
    case kSpaceBT470BG:
    case kSpaceSMPTE170M:
    case kSpaceFCC: return 1;
    case kSpaceBT2020NCL:
    case kSpaceBT2020CL: return 3;
    default: return 0;
    }
}

unsigned primariesCodeOf(int primaries)
{
    switch (primaries) {
    case 1: return 3;        // BT.709
    case 4: return 6;        // BT.470 System M
    case 5: return 2;        // BT.470 System B, G
    case 6: case 7: return 1;  // SMPTE 170M, 240M
    case 9: return 4;        // BT.2020
    case 12: return 5;       // P3 with a D65 white
    default: return 0;
    }
}

float sdrToLinear(float e)
{
    return std::pow(std::max(e, 0.f), 2.4f);
}

float linearToSdr(float l)
{
    return std::pow(std::max(l, 0.f), 1.f / 2.4f);
}

PictureColour pictureColour(const ZQPixelBuffer& pb, int hdrTransfer)
{
    PictureColour c;
    const bool hdr = hdrTransfer == 1 || hdrTransfer == 2;
    c.matrix = matrixCodeOf(pb.color_space);
    if (c.matrix == 0)
        c.matrix = hdr ? 3 : pb.height >= 720 ? 2 : 1;
    c.fullRange = pb.color_range == kRangeFull;
    const int bits = bitDepthOf(pb.format);
    float all[32];
    const unsigned info[2] = {c.matrix, 0};
    if (GetColorTransformMatrixFn fn = decoderMatrices())
        fn(info, bits, 0, all);
    else
        ownMatrices(c.matrix, bits, all);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c.m[r * 3 + k] = all[r * 4 + k];
    c.offset[0] = all[3];
    c.offset[1] = all[7];
    c.offset[2] = all[11];
    if (c.fullRange) {
        // The matrix stretches video levels; full-range samples keep their scale and only lose the chroma zero.
        const float s = c.m[0];
        const float chroma = 224.f / 255.f;
        for (int r = 0; r < 3; ++r) {
            c.m[r * 3] /= s;
            c.m[r * 3 + 1] *= chroma;
            c.m[r * 3 + 2] *= chroma;
        }
        c.offset[0] = 0;
    }
    const float kr = c.matrix == 2 ? 0.2126f : c.matrix == 3 ? 0.2627f : 0.299f;
    const float kb = c.matrix == 2 ? 0.0722f : c.matrix == 3 ? 0.0593f : 0.114f;
    c.luma[0] = kr, c.luma[1] = 1 - kr - kb, c.luma[2] = kb;

    c.primaries = primariesCodeOf(pb.color_primaries);
    if (!hdr && c.primaries != 0 && c.primaries != 3 && pb.format != ZQ_PIXEL_FORMAT_BGRA) {
        const unsigned withPrimaries[2] = {c.matrix, c.primaries};
        if (GetColorTransformMatrixFn fn = decoderMatrices()) {
            fn(withPrimaries, bits, 3, all);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    c.toDisplay[r * 3 + k] = all[16 + r * 4 + k];
            c.convertsPrimaries = true;
        }
    }

    const bool halfWidth = pb.format != ZQ_PIXEL_FORMAT_I444 && pb.format != ZQ_PIXEL_FORMAT_BGRA;
    const bool halfHeight = halfWidth && pb.format != ZQ_PIXEL_FORMAT_I422;
    const int32_t loc = pb.struct_size >= sizeof(ZQPixelBuffer) ? pb.chroma_location : 0;
    // A chroma sample sited on its first luma sample lies a quarter chroma sample before the centred place.
    if (halfWidth && (loc == kLocLeft || loc == kLocTopLeft || loc == kLocBottomLeft))
        c.chromaShift[0] = 0.25f;
    if (halfHeight && (loc == kLocTop || loc == kLocTopLeft))
        c.chromaShift[1] = 0.25f;
    else if (halfHeight && (loc == kLocBottom || loc == kLocBottomLeft))
        c.chromaShift[1] = -0.25f;
    return c;
}

}  // namespace Corvex
