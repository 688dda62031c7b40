// The picture path on the headless view: the chroma of a 4:2:0 picture packed into one two-channel
// plane draws the same picture as its three planes, and a picture too odd to pack is drawn as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "CorvexTestSupport.h"
#include "FrameRenderer.h"
#include "RendererReadBack.h"

using namespace corvextest;

namespace {

// A 76x48 I420 picture whose planes vary along different axes, with rows wider than the picture and
// chroma rows that are not a whole number of vector steps, so that swapped or misaligned chroma changes
// the colours drawn.
struct TestPicture {
    int width = 76, height = 48, lumaStride = 80, chromaStride = 40;
    std::vector<uint8_t> y, u, v;
    ZQPixelBuffer pb{};

    explicit TestPicture(int chromaWidth = 38)
    {
        const int cw = chromaWidth, ch = height / 2;
        y.assign(size_t(lumaStride) * height, 0);
        u.assign(size_t(chromaStride) * ch, 0);
        v.assign(size_t(chromaStride) * ch, 0);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                y[size_t(r) * lumaStride + c] = uint8_t(16 + c * 3);
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c) {
                u[size_t(r) * chromaStride + c] = uint8_t(40 + r * 7);
                v[size_t(r) * chromaStride + c] = uint8_t(230 - c * 5);
            }
        pb.struct_size = sizeof(ZQPixelBuffer);
        pb.format = ZQ_PIXEL_FORMAT_I420;
        pb.width = width;
        pb.height = height;
        pb.plane_count = 3;
        pb.data[0] = y.data();
        pb.data[1] = u.data();
        pb.data[2] = v.data();
        pb.stride[0] = lumaStride;
        pb.stride[1] = pb.stride[2] = chromaStride;
        pb.plane_width[0] = width;
        pb.plane_height[0] = height;
        pb.plane_width[1] = cw;
        pb.plane_width[2] = 38;
        pb.plane_height[1] = pb.plane_height[2] = ch;
        pb.color_space = pb.color_transfer = pb.color_primaries = 2;
        pb.color_range = 1;
    }
};

class FrameRendererTest : public EngineTest {
protected:
    // What the renderer draws of the picture into the 320x240 view, read back.
    std::vector<uint8_t> drawn(const ZQPixelBuffer& picture, Corvex::FrameRenderer::ChromaPacking packing)
    {
        bool ok = false;
        std::vector<uint8_t> pixels =
            drawnByRenderer(*view, picture, 320, 240, [&](Corvex::FrameRenderer& r) { r.setChromaPacking(packing); }, &ok);
        EXPECT_TRUE(ok) << "the renderer drew";
        return pixels;
    }
};

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

}  // namespace

TEST_F(FrameRendererTest, PackedChromaDrawsTheSamePictureAsThreePlanes)
{
    using Packing = Corvex::FrameRenderer::ChromaPacking;
    TestPicture picture;
    const auto planar = drawn(picture.pb, Packing::Planar);
    const auto packed = drawn(picture.pb, Packing::Packed);
    ASSERT_EQ(planar.size(), 320u * 240u * 4u);
    EXPECT_LE(largestDifference(planar, packed), 2);
    // The test picture is not flat: the comparison saw colours that differ across the view.
    const auto pixel = [&](int x, int y) {
        const auto at = planar.begin() + (ptrdiff_t(y) * 320 + x) * 4;
        return std::vector<uint8_t>(at, at + 3);
    };
    EXPECT_NE(pixel(10, 120), pixel(310, 120));
    EXPECT_NE(pixel(160, 90), pixel(160, 150));

    // Chroma planes of different widths are left as they are, and drawn as three planes.
    TestPicture odd(24);
    EXPECT_EQ(drawn(odd.pb, Packing::Packed), drawn(odd.pb, Packing::Planar));
}
