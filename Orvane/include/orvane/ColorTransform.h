// The colour numbers a renderer of decoded video needs: a YUV-to-RGB matrix for the
// picture's colour matrix and bit depth, and a linear-RGB conversion between primaries.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// info[0]: colour matrix code (2 BT.709, 3 BT.2020, anything else BT.601).
// info[1]: source primaries code (0 unspecified, 1 to 8 as in the primaries table).
// bitDepth: bits per component of the picture; targetPrimaries: primaries of the display.
// out: 32 floats, two 4 x 4 row-major matrices: out[0..15] YUV (components in 0..1,
// video range) to full-range RGB with the offsets in the fourth column, out[16..31]
// linear RGB in the source primaries to linear RGB in the target primaries.
void GetColorTransformMatrix(const unsigned* info, int bitDepth, unsigned targetPrimaries, float* out);

typedef void (*GetColorTransformMatrixFn)(const unsigned* info, int bitDepth, unsigned targetPrimaries, float* out);

#ifdef __cplusplus
}
#endif
