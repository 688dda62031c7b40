// The decoder's colour matrices against the values of the standards: YUV-to-RGB by
// colour matrix and bit depth, and primaries conversions that keep the shared white.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OrvaneColor.h"

using namespace velkortest;

namespace {

std::vector<float> Matrices(unsigned matrix, unsigned primaries, int bitDepth, unsigned target) {
    std::vector<float> out(32, NAN);
    unsigned info[2] = {matrix, primaries};
    ColorMatrices()(info, bitDepth, target, out.data());
    return out;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void ExpectNear16(const float* got, const float* want, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
}

// Linear RGB to XYZ of a set of chromaticities, computed here independently.
void Apply(const float* m, const double in[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2];
}

}  // namespace

TEST(ColorTransform, TheModuleExportsTheEntry) { ASSERT_NE(ColorMatrices(), nullptr); }

TEST(ColorTransform, YuvToRgbByMatrixAndBitDepth) {
    ASSERT_NE(ColorMatrices(), nullptr);
    struct Case {
        const char* name;
        unsigned matrix;
        int bitDepth;
        float rv, gu, gv, bu;  // R from V, G from U, G from V, B from U
        float luma, chroma;
    };
    const Case cases[] = {
        {"BT.709 10-bit", 2, 10, 1.79274106f, -0.21324861f, -0.532909334f, 2.11240172f, 0.0625610948f, 0.500488758f},
        {"code 5 is BT.601, 8-bit", 5, 8, 1.59602678f, -0.391762286f, -0.812967658f, 2.01723218f, 0.0627451017f, 0.501960814f},
        {"code 0 is BT.601, 9-bit", 0, 9, 1.59602678f, -0.391762286f, -0.812967658f, 2.01723218f, 0.0625f, 0.5f},
        {"BT.2020 12-bit", 3, 12, 1.6786741f, -0.187326103f, -0.650424302f, 2.14177227f, 0.0625152662f, 0.50012213f},
        {"BT.709 11-bit", 2, 11, 1.79274106f, -0.21324861f, -0.532909334f, 2.11240172f, 0.0625f, 0.5f},
        {"BT.709 16-bit", 2, 16, 1.79274106f, -0.21324861f, -0.532909334f, 2.11240172f, 0.0625f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> m = Matrices(c.matrix, 0, c.bitDepth, 3);
        const float s = 1.16438353f;
        const float want[16] = {s, 0, c.rv, -c.luma, s, c.gu, c.gv, -c.chroma, s, c.bu, 0, -c.chroma, 0, 0, 0, 1};
        ExpectNear16(m.data(), want, 1e-7f, "yuv");
        ExpectNear16(m.data() + 16, kIdentity, 0, "primaries");
    }
}

TEST(ColorTransform, TheMatrixTurnsVideoLevelsIntoFullRangeRgb) {
    ASSERT_NE(ColorMatrices(), nullptr);
    // Applied as the renderer does: offsets first, then the 3 x 3 part.
    struct Case {
        const char* name;
        float y, u, v;     // 8-bit code values
        float r, g, b;     // expected full-range RGB, 0..1
    };
    const Case cases[] = {
        {"black", 16, 128, 128, 0, 0, 0},
        {"white", 235, 128, 128, 1, 1, 1},
        {"BT.709 red", 63, 102, 240, 1, 0, 0},
    };
    std::vector<float> m = Matrices(2, 0, 8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float yuv[3] = {c.y / 255 + m[3], c.u / 255 + m[7], c.v / 255 + m[11]};
        float rgb[3];
        for (int i = 0; i < 3; ++i) rgb[i] = m[4 * i] * yuv[0] + m[4 * i + 1] * yuv[1] + m[4 * i + 2] * yuv[2];
        EXPECT_NEAR(rgb[0], c.r, 0.01f);
        EXPECT_NEAR(rgb[1], c.g, 0.01f);
        EXPECT_NEAR(rgb[2], c.b, 0.01f);
    }
}

TEST(ColorTransform, PrimariesConversionsKeepTheWhiteAndMatchTheStandardValues) {
    ASSERT_NE(ColorMatrices(), nullptr);
    struct Case {
        const char* name;
        unsigned source, target;
        bool sharedWhite;
    };
    const Case cases[] = {
        {"BT.2020 to BT.709", 4, 3, true},
        {"BT.709 to BT.2020", 3, 4, true},
        {"DCI-P3 D65 to BT.709", 5, 3, true},
        {"SMPTE 170M to BT.709", 1, 3, true},
        {"ACES AP1 to AP0", 8, 7, true},
        {"BT.470 M to BT.709 (other white)", 6, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> m = Matrices(2, c.source, 8, c.target);
        const double white[3] = {1, 1, 1};
        double out[3];
        Apply(m.data() + 16, white, out);
        for (double v : out) {
            if (c.sharedWhite)
                EXPECT_NEAR(v, 1.0, 1e-5);
            else
                EXPECT_GT(std::fabs(v - 1.0), 1e-3);  // no adaptation of the white point
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m[16 + 4 * i + 3], 0.0f);
        EXPECT_EQ(std::vector<float>(m.begin() + 28, m.end()), (std::vector<float>{0, 0, 0, 1}));
    }
    // The published BT.2020-to-BT.709 matrix (ITU-R BT.2087 inverse).
    std::vector<float> m = Matrices(2, 4, 8, 3);
    const float bt2020To709[16] = {1.6605f, -0.5876f, -0.0728f, 0, -0.1246f, 1.1329f, -0.0083f, 0,
                                   -0.0182f, -0.1006f, 1.1187f, 0, 0, 0, 0, 1};
    ExpectNear16(m.data() + 16, bt2020To709, 1e-3f, "bt2020->bt709");
}

TEST(ColorTransform, IdentityWhereNoConversionIsPossibleOrNeeded) {
    ASSERT_NE(ColorMatrices(), nullptr);
    struct Case {
        const char* name;
        unsigned source, target;
    };
    const Case cases[] = {
        {"unspecified source", 0, 3},
        {"same primaries", 4, 4},
        {"source above the table", 9, 3},
        {"target above the table", 3, 200},
        {"unspecified target", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> m = Matrices(2, c.source, 8, c.target);
        ExpectNear16(m.data() + 16, kIdentity, 0, "primaries");
        for (float v : m) EXPECT_TRUE(std::isfinite(v));
    }
}
