// YUV-to-RGB matrices by colour matrix and bit depth, and primaries conversions built
// from the chromaticities of each standard (SMPTE RP 177).
#include "orvane/ColorTransform.h"

#include <cmath>
#include <cstring>

namespace {

// Red x, y, green x, y, blue x, y, white x, y.
const double STANDARD_PRIMARIES[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                                       // unspecified
    {0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.31271, 0.32902},   // SMPTE 170M
    {0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 0.31271, 0.32902},   // BT.470 System B, G
    {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.31271, 0.32902},   // BT.709
    {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.31271, 0.32902},   // BT.2020
    {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.31271, 0.32902},   // DCI-P3, D65 white
    {0.670, 0.330, 0.210, 0.710, 0.140, 0.080, 0.31006, 0.31616},   // BT.470 System M
    {0.7347, 0.2653, 0.0, 1.0, 0.0001, -0.077, 0.32168, 0.33767},   // ACES AP0
    {0.713, 0.293, 0.165, 0.830, 0.128, 0.044, 0.32168, 0.33767},   // ACES AP1
};

// Video-range YUV to full-range RGB; the fourth column takes the offsets.
const float COLORSPACE_BT601_YUV_TO_FULL_RGBA[16] = {
    1.16438353f, 0.0f, 1.59602678f, 0.0f,
    1.16438353f, -0.391762286f, -0.812967658f, 0.0f,
    1.16438353f, 2.01723218f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};
const float COLORSPACE_BT709_YUV_TO_FULL_RGBA[16] = {
    1.16438353f, 0.0f, 1.79274106f, 0.0f,
    1.16438353f, -0.21324861f, -0.532909334f, 0.0f,
    1.16438353f, 2.11240172f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};
const float COLORSPACE_BT2020_YUV_TO_FULL_RGBA[16] = {
    1.16438353f, 0.0f, 1.6786741f, 0.0f,
    1.16438353f, -0.187326103f, -0.650424302f, 0.0f,
    1.16438353f, 2.14177227f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};

// Black level of luma and zero of chroma, as fractions of the full scale.
void OffsetsFor(int bitDepth, float& luma, float& chroma) {
    switch (bitDepth) {
    case 8: luma = 16.0f / 255.0f; chroma = 128.0f / 255.0f; return;
    case 10: luma = 64.0f / 1023.0f; chroma = 512.0f / 1023.0f; return;
    case 12: luma = 256.0f / 4095.0f; chroma = 2048.0f / 4095.0f; return;
    default: luma = 1.0f / 16.0f; chroma = 0.5f; return;
    }
}

// In place; false (matrix unchanged) when it cannot be inverted.
bool Float3x3Inverse(double m[3][3]) {
    double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    double c10 = m[0][1] * m[2][2] - m[0][2] * m[2][1];
    double c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    double det = m[0][0] * c00 - m[1][0] * c10 + m[2][0] * c20;
    if (det == 0.0 || !std::isfinite(det)) return false;
    double r[3][3] = {
        {c00, -c10, c20},
        {-(m[1][0] * m[2][2] - m[1][2] * m[2][0]), m[0][0] * m[2][2] - m[0][2] * m[2][0],
         -(m[0][0] * m[1][2] - m[0][2] * m[1][0])},
        {m[1][0] * m[2][1] - m[1][1] * m[2][0], -(m[0][0] * m[2][1] - m[0][1] * m[2][0]),
         m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] / det;
    return true;
}

// Rows X, Y, Z; false when the primaries give no usable matrix (the unspecified entry).
bool GetRGB2XYZMatrix(const double* p, double out[3][3]) {
    double P[3][3];
    for (int k = 0; k < 3; ++k) {
        double x = p[2 * k], y = p[2 * k + 1];
        P[0][k] = x;
        P[1][k] = y;
        P[2][k] = 1.0 - x - y;
    }
    double xw = p[6], yw = p[7];
    if (yw == 0.0) return false;
    double W[3] = {xw / yw, 1.0, (1.0 - xw - yw) / yw};
    double inv[3][3];
    memcpy(inv, P, sizeof P);
    if (!Float3x3Inverse(inv)) return false;
    double S[3];
    for (int i = 0; i < 3; ++i) S[i] = inv[i][0] * W[0] + inv[i][1] * W[1] + inv[i][2] * W[2];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) out[i][k] = P[i][k] * S[k];
    return true;
}

void Identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GetColorTransformMatrix(const unsigned* info, int bitDepth,
                                                                               unsigned targetPrimaries, float* out) {
    if (!out) return;
    unsigned matrix = info ? info[0] : 0;
    unsigned source = info ? info[1] : 0;

    const float* base = matrix == 2   ? COLORSPACE_BT709_YUV_TO_FULL_RGBA
                        : matrix == 3 ? COLORSPACE_BT2020_YUV_TO_FULL_RGBA
                                      : COLORSPACE_BT601_YUV_TO_FULL_RGBA;
    memcpy(out, base, 16 * sizeof(float));
    float luma = 0, chroma = 0;
    OffsetsFor(bitDepth, luma, chroma);
    out[3] = -luma;
    out[7] = -chroma;
    out[11] = -chroma;

    float* conversion = out + 16;
    Identity(conversion);
    if (source == 0 || source == targetPrimaries || source > 8 || targetPrimaries > 8) return;
    // An unusable target (the unspecified entry) keeps the identity: colours pass unchanged.
    double src[3][3], dst[3][3];
    if (!GetRGB2XYZMatrix(STANDARD_PRIMARIES[source], src) || !GetRGB2XYZMatrix(STANDARD_PRIMARIES[targetPrimaries], dst))
        return;
    if (!Float3x3Inverse(dst)) return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double c = dst[i][0] * src[0][j] + dst[i][1] * src[1][j] + dst[i][2] * src[2][j];
            conversion[4 * i + j] = float(c);
        }
}
