// Pictures drawn into an image in memory, as a canvas without a GPU paints them: the colour conversion
// against exact arithmetic, whole pictures of every layout against what the GL path draws of them on the
// headless view, what is left to the GL path, and the hand-over between the two when a picture setting
// changes while a picture is on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <initializer_list>
#include <random>
#include <vector>

#include "Corvex/CXHeadlessRenderView.h"
#include "Corvex/CXMainQueue.h"
#include "Corvex/CXRunLoop.h"
#include "FrameRenderer.h"
#include "PictureColour.h"
#include "RendererReadBack.h"
#include "SoftwareFrameRenderer.h"
#include "VideoPresenter.h"
#include "YuvToBgra.h"

namespace {

constexpr int kViewWidth = 320, kViewHeight = 240;

struct Yuv {
    int y, u, v;
};

// Eight flat blocks, four across and two down, far apart in colour: a wrong matrix, range, plane order
// or place moves most of the picture by many levels.
const Yuv kBlocks[8] = {{235, 128, 128}, {16, 128, 128}, {81, 90, 240}, {145, 54, 34},
                        {41, 240, 110}, {170, 166, 16}, {106, 202, 222}, {126, 128, 128}};
const uint8_t kBlocksRgb[8][3] = {{250, 250, 250}, {5, 5, 5}, {230, 20, 30}, {20, 200, 40},
                                  {30, 40, 220}, {20, 210, 220}, {200, 40, 190}, {128, 128, 128}};

int blockOf(int x, int y, int width, int height) { return x * 4 / width + 4 * (y * 2 / height); }

// A picture of the blocks in one of the decoder's layouts; 10-bit layouts hold the same levels.
ZQPixelBuffer* blockPicture(int32_t format, int width, int height, int space = 1, int range = 1)
{
    ZQPixelBuffer* pb = zq_pixel_buffer_create_cpu(format, width, height);
    if (!pb)
        return nullptr;
    pb->color_space = space;
    pb->color_range = range;
    pb->color_primaries = pb->color_transfer = 2;
    for (int plane = 0; plane < pb->plane_count; ++plane) {
        const int pw = pb->plane_width[plane], ph = pb->plane_height[plane];
        for (int r = 0; r < ph; ++r)
            for (int c = 0; c < pw; ++c) {
                // The luma pixel this sample stands for.
                const int x = c * width / pw, y = r * height / ph;
                const Yuv& b = kBlocks[blockOf(x, y, width, height)];
                uint8_t* row = pb->data[plane] + size_t(r) * pb->stride[plane];
                switch (format) {
                case ZQ_PIXEL_FORMAT_BGRA: {
                    const uint8_t* rgb = kBlocksRgb[blockOf(x, y, width, height)];
                    row[c * 4] = rgb[2], row[c * 4 + 1] = rgb[1], row[c * 4 + 2] = rgb[0], row[c * 4 + 3] = 90;
                    break;
                }
                case ZQ_PIXEL_FORMAT_NV12:
                    if (plane == 0)
                        row[c] = uint8_t(b.y);
                    else
                        row[c * 2] = uint8_t(b.u), row[c * 2 + 1] = uint8_t(b.v);
                    break;
                case ZQ_PIXEL_FORMAT_P010: {
                    auto* s = reinterpret_cast<uint16_t*>(row);
                    if (plane == 0)
                        s[c] = uint16_t(b.y << 8);
                    else
                        s[c * 2] = uint16_t(b.u << 8), s[c * 2 + 1] = uint16_t(b.v << 8);
                    break;
                }
                case ZQ_PIXEL_FORMAT_I420P10LE:
                    reinterpret_cast<uint16_t*>(row)[c] = uint16_t((plane == 0 ? b.y : plane == 1 ? b.u : b.v) << 2);
                    break;
                default:
                    row[c] = uint8_t(plane == 0 ? b.y : plane == 1 ? b.u : b.v);
                }
            }
    }
    return pb;
}

struct PicturePtr {
    ZQPixelBuffer* pb;
    ~PicturePtr() { zq_pixel_buffer_release(pb); }
};

// B G R A rows to R G B A rows.
std::vector<uint8_t> toRgba(std::vector<uint8_t> bgra)
{
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

struct Comparison {
    double meanDifference = 256;
    double farShare = 1;  // share of pixels with a channel more than 16 levels apart
};

Comparison compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Comparison c;
    if (a.size() != b.size() || a.empty())
        return c;
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int largest = 0;
        for (int k = 0; k < 3; ++k) {
            const int d = std::abs(int(a[i + k]) - int(b[i + k]));
            sum += d;
            largest = std::max(largest, d);
        }
        far += largest > 16;
    }
    c.meanDifference = sum / (double(a.size()) / 4 * 3);
    c.farShare = double(far) / (double(a.size()) / 4);
    return c;
}

class ImageDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop.install();
        view = Corvex::CXHeadlessRenderView::create(kViewWidth, kViewHeight, &loop);
        ASSERT_NE(view, nullptr) << "no headless EGL context";
        ASSERT_TRUE(Corvex::SoftwareFrameRenderer::available()) << "the decoder module offers no scaler";
    }
    void TearDown() override
    {
        view.reset();
        loop.drain();
        Corvex::setMainQueue(nullptr);
    }

    // What the GL path draws of the picture into the view, as R G B A rows.
    std::vector<uint8_t> onScreen(const ZQPixelBuffer& picture, const Corvex::PictureAdjust& adjust = {})
    {
        return corvextest::drawnByRenderer(*view, picture, kViewWidth, kViewHeight,
                                           [&](Corvex::FrameRenderer& r) { r.setPictureAdjust(adjust); });
    }

    // What the picture looks like drawn in memory, as R G B A rows.
    static std::vector<uint8_t> inMemory(const ZQPixelBuffer* picture, const Corvex::PictureAdjust& adjust = {})
    {
        std::vector<uint8_t> image(size_t(kViewWidth) * kViewHeight * 4, 77);
        Corvex::SoftwareFrameRenderer renderer;
        renderer.setPictureAdjust(adjust);
        Corvex::CXImageTarget target;
        target.bits = image.data();
        target.width = kViewWidth;
        target.height = kViewHeight;
        target.stride = kViewWidth * 4;
        EXPECT_TRUE(renderer.draw(picture, 0, target));
        return toRgba(image);
    }

    Corvex::CXRunLoop loop;
    std::shared_ptr<Corvex::CXHeadlessRenderView> view;
};

}  // namespace

// Every 8-bit sample triple through the vector rows and their scalar tail (37 is not a multiple of eight),
// against the floating-point conversion the screen's shader does, for the matrices and ranges drawn.
TEST(YuvToBgra, WithinOneLevelOfTheExactConversion)
{
    struct Case {
        int space, range;
    };
    const Case cases[] = {{6, 1}, {1, 1}, {1, 2}, {5, 2}, {9, 1}};
    std::mt19937 random(7);
    for (const Case& k : cases) {
        ZQPixelBuffer* planes = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I444, 37, 64);
        ASSERT_NE(planes, nullptr);
        PicturePtr hold{planes};
        planes->color_space = k.space;
        planes->color_range = k.range;
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 64; ++r)
                for (int c = 0; c < 37; ++c)
                    planes->data[p][size_t(r) * planes->stride[p] + c] = uint8_t(random() & 255);
        const Corvex::PictureColour colour = Corvex::pictureColour(*planes);
        std::vector<uint8_t> out(size_t(37) * 64 * 4);
        ASSERT_TRUE(Corvex::yuvToBgra(*planes, colour, out.data(), 37 * 4));
        int worst = 0;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 37; ++c) {
                float s[3];
                for (int p = 0; p < 3; ++p)
                    s[p] = planes->data[p][size_t(r) * planes->stride[p] + c] / 255.f + colour.offset[p];
                const uint8_t* got = &out[(size_t(r) * 37 + c) * 4];
                for (int ch = 0; ch < 3; ++ch) {
                    const float* m = &colour.m[ch * 3];
                    const float exact = std::clamp((m[0] * s[0] + m[1] * s[1] + m[2] * s[2]) * 255.f, 0.f, 255.f);
                    worst = std::max(worst, std::abs(int(std::lround(exact)) - int(got[2 - ch])));
                }
                EXPECT_EQ(got[3], 255);
            }
        EXPECT_LE(worst, 1) << "colour space " << k.space << ", range " << k.range;
    }
}

// Halved chroma read between its samples: flat chroma planes of every extreme, centred and sited on the
// even pixels, come out as the exact conversion of that chroma under every pixel.
TEST(YuvToBgra, HalvedChromaOfAnyLevelIsReadBackExactly)
{
    std::mt19937 random(11);
    for (float shift : {0.f, 0.25f})
        for (const Yuv chroma : {Yuv{0, 0, 0}, Yuv{0, 255, 255}, Yuv{0, 240, 16}, Yuv{0, 16, 240}, Yuv{0, 128, 128}}) {
            ZQPixelBuffer* planes = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 45, 20);
            ASSERT_NE(planes, nullptr);
            PicturePtr hold{planes};
            planes->color_space = 1;
            planes->color_range = 1;
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 45; ++c)
                    planes->data[0][size_t(r) * planes->stride[0] + c] = uint8_t(random() & 255);
            std::memset(planes->data[1], chroma.u, size_t(planes->stride[1]) * planes->plane_height[1]);
            std::memset(planes->data[2], chroma.v, size_t(planes->stride[2]) * planes->plane_height[2]);
            Corvex::PictureColour colour = Corvex::pictureColour(*planes);
            colour.chromaShift[0] = shift;
            std::vector<uint8_t> out(size_t(45) * 20 * 4);
            ASSERT_TRUE(Corvex::yuvToBgra(*planes, colour, out.data(), 45 * 4));
            int worst = 0;
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 45; ++c) {
                    const float s[3] = {planes->data[0][size_t(r) * planes->stride[0] + c] / 255.f + colour.offset[0],
                                        chroma.u / 255.f + colour.offset[1], chroma.v / 255.f + colour.offset[2]};
                    const uint8_t* got = &out[(size_t(r) * 45 + c) * 4];
                    for (int ch = 0; ch < 3; ++ch) {
                        const float* m = &colour.m[ch * 3];
                        const float exact = std::clamp((m[0] * s[0] + m[1] * s[1] + m[2] * s[2]) * 255.f, 0.f, 255.f);
                        worst = std::max(worst, std::abs(int(std::lround(exact)) - int(got[2 - ch])));
                    }
                }
            EXPECT_LE(worst, 1) << "chroma " << chroma.u << "," << chroma.v << ", shift " << shift;
        }
}

TEST_F(ImageDrawTest, EveryLayoutLooksAsTheScreenDrawsIt)
{
    struct Case {
        const char* name;
        int32_t format;
        int width, height;
        int space, range;
        Corvex::PictureAdjust adjust;
    };
    Corvex::PictureAdjust square, colourful, dim, mirrored, flipped, halfTurn, halfTurnMirrored;
    square.aspectNum = square.aspectDen = 1;
    colourful.hue = 70;
    colourful.saturation = 80;
    dim.value = 30;
    mirrored.mirrorHorizontal = true;
    flipped.mirrorVertical = true;
    halfTurn.rotation = 180;
    halfTurnMirrored.rotation = 180;
    halfTurnMirrored.mirrorHorizontal = true;
    Corvex::PictureAdjust colourfulMirrored = colourful;
    colourfulMirrored.mirrorVertical = true;
    Corvex::PictureAdjust quarter, threeQuarters, quarterMirrored;
    quarter.rotation = 90;
    threeQuarters.rotation = 270;
    quarterMirrored.rotation = 90;
    quarterMirrored.mirrorHorizontal = true;
    const Case cases[] = {
        {"I420 BT.709, halved and letter-boxed", ZQ_PIXEL_FORMAT_I420, 640, 360, 1, 1, {}},
        {"I420 BT.601 full range, enlarged", ZQ_PIXEL_FORMAT_I420, 76, 48, 6, 2, {}},
        {"NV12 at the view's width", ZQ_PIXEL_FORMAT_NV12, 320, 180, 1, 1, {}},
        {"P010", ZQ_PIXEL_FORMAT_P010, 480, 270, 1, 1, {}},
        {"I420 10-bit, pillar-boxed", ZQ_PIXEL_FORMAT_I420P10LE, 200, 300, 6, 1, {}},
        {"I422 at the view's size", ZQ_PIXEL_FORMAT_I422, 320, 240, 1, 1, {}},
        {"I444 odd size", ZQ_PIXEL_FORMAT_I444, 203, 117, 1, 1, {}},
        {"BGRA with its own alpha", ZQ_PIXEL_FORMAT_BGRA, 160, 120, 2, 0, {}},
        {"a square display aspect", ZQ_PIXEL_FORMAT_I420, 640, 360, 1, 1, square},
        {"a turned hue, more saturation", ZQ_PIXEL_FORMAT_I420, 640, 360, 1, 1, colourful},
        {"less brightness", ZQ_PIXEL_FORMAT_NV12, 320, 180, 6, 2, dim},
        {"mirrored left to right", ZQ_PIXEL_FORMAT_I420, 640, 360, 1, 1, mirrored},
        {"mirrored top to bottom", ZQ_PIXEL_FORMAT_I444, 203, 117, 1, 1, flipped},
        {"half a turn", ZQ_PIXEL_FORMAT_I420, 76, 48, 1, 1, halfTurn},
        {"half a turn and mirrored", ZQ_PIXEL_FORMAT_P010, 480, 270, 1, 1, halfTurnMirrored},
        {"RGB, mirrored, of another hue", ZQ_PIXEL_FORMAT_BGRA, 160, 120, 2, 0, colourfulMirrored},
        {"a quarter turn", ZQ_PIXEL_FORMAT_I420, 640, 360, 1, 1, quarter},
        {"three quarters of a turn, odd size", ZQ_PIXEL_FORMAT_I444, 203, 117, 1, 1, threeQuarters},
        {"a quarter turn and mirrored", ZQ_PIXEL_FORMAT_NV12, 320, 180, 1, 1, quarterMirrored},
    };
    for (const Case& c : cases) {
        PicturePtr picture{blockPicture(c.format, c.width, c.height, c.space, c.range)};
        ASSERT_NE(picture.pb, nullptr) << c.name;
        ASSERT_TRUE(Corvex::SoftwareFrameRenderer::handles(*picture.pb, c.adjust, {})) << c.name;
        const Comparison d = compare(inMemory(picture.pb, c.adjust), onScreen(*picture.pb, c.adjust));
        // Only the blocks' edges and the picture's border may differ by more than a few levels.
        std::printf("[ DIFFER   ] %-40s mean %.3f, far %.4f\n", c.name, d.meanDifference, d.farShare);
        EXPECT_LE(d.meanDifference, 1.5) << c.name;
        EXPECT_LE(d.farShare, 0.05) << c.name;
    }
    // Nothing to draw is all black, as the screen clears it.
    const std::vector<uint8_t> empty = inMemory(nullptr);
    for (size_t i = 0; i < empty.size(); i += 4)
        ASSERT_TRUE(empty[i] == 0 && empty[i + 1] == 0 && empty[i + 2] == 0 && empty[i + 3] == 255) << "pixel " << i / 4;
}

TEST(SoftwareFrameRenderer, LeavesToTheScreenWhatOnlyItsShaderDraws)
{
    ASSERT_TRUE(Corvex::SoftwareFrameRenderer::available());
    PicturePtr sdr{blockPicture(ZQ_PIXEL_FORMAT_I420, 64, 36)};
    PicturePtr wideGamut{blockPicture(ZQ_PIXEL_FORMAT_I420, 64, 36, 9)};
    wideGamut.pb->color_primaries = 9;
    PicturePtr bt709{blockPicture(ZQ_PIXEL_FORMAT_I420, 64, 36)};
    bt709.pb->color_primaries = 1;
    struct Case {
        const char* name;
        const ZQPixelBuffer* picture;
        Corvex::PictureAdjust adjust;
        Corvex::RenderOptions options;
        bool inMemory;
    };
    PicturePtr rgb{blockPicture(ZQ_PIXEL_FORMAT_BGRA, 64, 36, 2, 0)};
    Corvex::PictureAdjust turned, turnedBack, mirrored, hue, brighter, square;
    turned.rotation = 90;
    turnedBack.rotation = 270;
    mirrored.mirrorVertical = true;
    hue.hue = 60;
    brighter.value = 70;
    square.aspectNum = square.aspectDen = 1;
    Corvex::RenderOptions interpolated, pq, pqToHdrDisplay;
    interpolated.interpolate = true;
    pq.hdrTransfer = 1;
    pqToHdrDisplay.hdrTransfer = 1;
    pqToHdrDisplay.hdrOutput = true;
    const Case cases[] = {
        {"a plain picture", sdr.pb, {}, {}, true},
        {"BT.709 primaries", bt709.pb, {}, {}, true},
        {"a chosen display aspect", sdr.pb, square, {}, true},
        {"an HDR picture handed on to an HDR display", sdr.pb, {}, pqToHdrDisplay, true},
        {"a mirrored picture", sdr.pb, mirrored, {}, true},
        {"a changed hue", sdr.pb, hue, {}, true},
        {"a changed brightness", sdr.pb, brighter, {}, true},
        {"a plain RGB picture", rgb.pb, {}, {}, true},
        {"a quarter turn", sdr.pb, turned, {}, true},
        {"three quarters of a turn", sdr.pb, turnedBack, {}, true},
        {"an RGB picture mirrored", rgb.pb, mirrored, {}, true},
        {"an RGB picture of another hue", rgb.pb, hue, {}, true},
        {"in-between pictures", sdr.pb, {}, interpolated, false},
        {"tone mapping", sdr.pb, {}, pq, false},
        {"BT.2020 primaries", wideGamut.pb, {}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corvex::SoftwareFrameRenderer::handles(*c.picture, c.adjust, c.options), c.inMemory) << c.name;
}

namespace {

// A decoded frame that only carries a pixel buffer, as the decoder's frames do.
class FakeFrame final : public zq::md::IVideoFrameBuffer {
public:
    FakeFrame(ZQPixelBuffer* pb, int64_t pts) : m_pb(pb), m_pts(pts) {}
    uint32_t addRef() override { return ++m_refs; }
    uint32_t release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0) {
            zq_pixel_buffer_release(m_pb);
            delete this;
        }
        return left;
    }
    int queryInterface(const char*, void** out) override
    {
        *out = nullptr;
        return 0;
    }
    int getObjectType() override { return 0; }
    uint8_t* buffer(int* size) override
    {
        *size = int(sizeof m_pb);
        return reinterpret_cast<uint8_t*>(&m_pb);
    }
    int64_t pts() override { return m_pts; }
    void setReadPos(int) override {}
    int getReadPos() override { return 0; }
    int width() override { return m_pb->width; }
    int height() override { return m_pb->height; }
    zq::md::HardwareOutputType type() override { return zq::md::HOT_PIXEL_BUFFER; }
    zq::md::VideoFrameColorFormat colorFormat() override { return zq::md::VFC_HARDWARE; }
    zq::md::UserUnregisteredSEI* getUserUnregisteredSEI() override { return nullptr; }
    void* hardwareFrameDesc(int* size) override
    {
        *size = 0;
        return nullptr;
    }
    int pitch() override { return m_pb->stride[0]; }
    int bitsPerChannel() override { return 8; }
    void rotate(int) override {}
    const zq::md::HDRMetaData* getHDRMetadata() override { return nullptr; }
    int flags() override { return 0; }

private:
    ~FakeFrame() = default;
    ZQPixelBuffer* m_pb;
    int64_t m_pts;
    uint32_t m_refs = 1;
};

// A flat picture of one colour, as a frame.
FakeFrame* flatFrame(const Yuv& colour, int64_t pts)
{
    ZQPixelBuffer* pb = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 64, 36);
    pb->color_space = 1;
    pb->color_range = 1;
    for (int p = 0; p < 3; ++p)
        std::memset(pb->data[p], p == 0 ? colour.y : p == 1 ? colour.u : colour.v,
                    size_t(pb->stride[p]) * pb->plane_height[p]);
    return new FakeFrame(pb, pts);
}

// The R G B of the view's centre in R G B A or B G R A rows.
std::vector<int> centre(const std::vector<uint8_t>& rows, bool bgra)
{
    const uint8_t* p = &rows[(size_t(kViewHeight / 2) * kViewWidth + kViewWidth / 2) * 4];
    return bgra ? std::vector<int>{p[2], p[1], p[0]} : std::vector<int>{p[0], p[1], p[2]};
}

// The exact R G B of a flat BT.709 video-range colour.
std::vector<int> exactRgb(const Yuv& colour)
{
    ZQPixelBuffer tags{};
    tags.struct_size = sizeof tags;
    tags.format = ZQ_PIXEL_FORMAT_I420;
    tags.height = 36;
    tags.color_space = 1;
    tags.color_range = 1;
    const Corvex::PictureColour c = Corvex::pictureColour(tags);
    const float s[3] = {colour.y / 255.f + c.offset[0], colour.u / 255.f + c.offset[1], colour.v / 255.f + c.offset[2]};
    std::vector<int> rgb;
    for (int ch = 0; ch < 3; ++ch)
        rgb.push_back(int(std::lround(std::clamp((c.m[ch * 3] * s[0] + c.m[ch * 3 + 1] * s[1] + c.m[ch * 3 + 2] * s[2]) * 255.f, 0.f, 255.f))));
    return rgb;
}

bool near(const std::vector<int>& a, const std::vector<int>& b)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 3)
            return false;
    return true;
}

}  // namespace

// A picture first drawn in memory is the one the GL path shows once a setting needs it, not an empty
// screen; each picture's shown callback runs once, on whichever path drew it.
TEST_F(ImageDrawTest, ThePictureOnScreenSurvivesTheHandOverToTheGlPath)
{
    auto presenter = std::make_shared<Corvex::VideoPresenter>(view);
    presenter->attach();
    std::vector<int64_t> shown;
    const auto record = [&](int64_t pts, int64_t) { shown.push_back(pts); };
    std::vector<uint8_t> image(size_t(kViewWidth) * kViewHeight * 4);
    Corvex::CXImageTarget target;
    target.bits = image.data();
    target.width = kViewWidth;
    target.height = kViewHeight;
    target.stride = kViewWidth * 4;
    const Yuv red = kBlocks[2], green = kBlocks[3];
    const std::vector<int> redRgb = exactRgb(red), greenRgb = exactRgb(green);

    presenter->present(flatFrame(red, 40), record, true);
    ASSERT_EQ(view->drawImage(target), Corvex::CXImageDraw::Drawn);
    EXPECT_TRUE(near(centre(image, true), redRgb));
    EXPECT_EQ(shown, (std::vector<int64_t>{40}));

    // In-between pictures: only the GL path draws those, and it draws the picture already on screen.
    Corvex::RenderOptions interpolated;
    interpolated.interpolate = true;
    presenter->setRenderOptions(interpolated);
    EXPECT_EQ(view->drawImage(target), Corvex::CXImageDraw::NeedsContext);
    view->paint();
    EXPECT_TRUE(near(centre(view->readPixels(), false), redRgb)) << "the GL path lost the picture drawn in memory";

    // A new picture waits while the GL path is needed, and is shown once, by it (a second later: too far
    // from the first to be blended with it).
    presenter->present(flatFrame(green, 1040), record);
    EXPECT_EQ(view->drawImage(target), Corvex::CXImageDraw::NeedsContext);
    view->paint();
    EXPECT_TRUE(near(centre(view->readPixels(), false), greenRgb));
    EXPECT_EQ(shown, (std::vector<int64_t>{40, 1040}));

    // Back to plain settings: memory again, with the newest picture; a new medium clears it to black.
    presenter->setRenderOptions({});
    ASSERT_EQ(view->drawImage(target), Corvex::CXImageDraw::Drawn);
    EXPECT_TRUE(near(centre(image, true), greenRgb));
    presenter->clearPicture();
    ASSERT_EQ(view->drawImage(target), Corvex::CXImageDraw::Drawn);
    EXPECT_EQ(centre(image, true), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(shown.size(), 2u);

    presenter->shutdown();
    loop.drain();
    EXPECT_EQ(view->drawImage(target), Corvex::CXImageDraw::NothingToDraw);
}
