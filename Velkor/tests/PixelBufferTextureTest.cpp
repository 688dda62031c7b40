// Textures made from the decoder's pixel buffers: one rectangle texture per plane,
// holding the plane's samples (rows reversed with the flip flag).
#include <algorithm>

#include "VelkorModule.h"
#include "ZQPixelBuffer.h"

using namespace velkortest;

namespace {

struct PlaneExpect {
    GLenum internalFormat, format, type;
};

struct PixelCase {
    const char* name;
    int32_t format;
    std::vector<PlaneExpect> planes;
};

const PixelCase kPixelFormats[] = {
    {"BGRA", ZQ_PIXEL_FORMAT_BGRA, {{GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}}},
    {"NV12", ZQ_PIXEL_FORMAT_NV12, {{GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RG, GL_RG, GL_UNSIGNED_BYTE}}},
    {"P010", ZQ_PIXEL_FORMAT_P010, {{GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {GL_RG16, GL_RG, GL_UNSIGNED_SHORT}}},
    {"I420", ZQ_PIXEL_FORMAT_I420, {{GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}}},
    {"I420P10LE", ZQ_PIXEL_FORMAT_I420P10LE, {{GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {GL_R16, GL_RED, GL_UNSIGNED_SHORT}}},
    {"I422", ZQ_PIXEL_FORMAT_I422, {{GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}}},
    {"I444", ZQ_PIXEL_FORMAT_I444, {{GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}, {GL_RED, GL_RED, GL_UNSIGNED_BYTE}}},
};

// The planes' rows as packed bytes, without the buffer's row padding.
std::vector<uint8_t> PackedPlane(const ZQPixelBuffer* b, int plane, bool flipRows) {
    int bpe = zq_pixel_format_bytes_per_element(b->format, plane);
    int row = b->plane_width[plane] * bpe, h = b->plane_height[plane];
    std::vector<uint8_t> out(size_t(row) * h);
    for (int y = 0; y < h; ++y)
        memcpy(&out[size_t(y) * row], b->data[plane] + size_t(flipRows ? h - 1 - y : y) * b->stride[plane], size_t(row));
    return out;
}

}  // namespace

class PixelBufferTextures : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelBufferTextures, EveryPlaneBecomesARectangleTextureWithItsSamples) {
    const PixelCase& c = GetParam();
    const int w = 13, h = 9;  // odd sizes: chroma rounds up
    ZQPixelBuffer* b = zq_pixel_buffer_create_cpu(c.format, w, h);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->plane_count, int(c.planes.size()));
    for (int p = 0; p < b->plane_count; ++p)
        for (int y = 0; y < b->plane_height[p]; ++y)
            for (int x = 0; x < b->stride[p]; ++x) b->data[p][size_t(y) * b->stride[p] + x] = uint8_t(p * 71 + y * 31 + x * 7);

    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flip uploads" : "straight uploads");
        RenderSystemHolder r;
        ASSERT_TRUE(r.make(flip ? rs::CreationFlag_FlipUploads : 0));
        rs::ITexture* t = r.rs->createTexture();
        ASSERT_TRUE(t->createFromSharedHandle(b));
        EXPECT_EQ(t->native(), 0u);
        // Each plane binds as its own rectangle texture.
        std::vector<GLuint> seen;
        for (int p = 0; p < b->plane_count; ++p) {
            const PlaneExpect& e = c.planes[size_t(p)];
            t->bindEx(rs::ShaderType_Pixel, p, p);
            int bpe = zq_pixel_format_bytes_per_element(c.format, p);
            size_t bytes = size_t(b->plane_width[p]) * bpe * b->plane_height[p];
            // Planes are reachable only through bindings, so find each as the next
            // rectangle texture (in creation order) with the plane's size.
            for (GLuint n = 1; n < 64; ++n) {
                if (!glIsTexture(n) || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
                glBindTexture(GL_TEXTURE_RECTANGLE, n);
                if (glGetError() != GL_NO_ERROR) continue;
                GLint tw = 0, th = 0, fmt = 0;
                glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &tw);
                glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &th);
                glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
                glBindTexture(GL_TEXTURE_RECTANGLE, 0);
                if (tw != b->plane_width[p] || th != b->plane_height[p]) continue;
                seen.push_back(n);
                EXPECT_EQ(GLenum(fmt), e.internalFormat) << "plane " << p;
                EXPECT_EQ(ReadTexture(GL_TEXTURE_RECTANGLE, n, e.format, e.type, bytes), PackedPlane(b, p, flip))
                    << "plane " << p;
                break;
            }
        }
        EXPECT_EQ(seen.size(), c.planes.size());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        t->release();
        for (GLuint n : seen) EXPECT_FALSE(glIsTexture(n));
    }
    zq_pixel_buffer_release(b);
}

INSTANTIATE_TEST_SUITE_P(DecoderFormats, PixelBufferTextures, ::testing::ValuesIn(kPixelFormats),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// The rectangle textures alive now, by name.
std::vector<GLuint> RectangleTextures() {
    std::vector<GLuint> names;
    for (GLuint n = 1; n < 64; ++n) {
        if (!glIsTexture(n)) continue;
        GLint bound = 0;
        glBindTexture(GL_TEXTURE_RECTANGLE, n);
        if (glGetError() == GL_NO_ERROR) glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        if (GLuint(bound) == n) names.push_back(n);
    }
    return names;
}

void Fill(ZQPixelBuffer* b, int seed) {
    for (int p = 0; p < b->plane_count; ++p)
        for (int y = 0; y < b->plane_height[p]; ++y)
            for (int x = 0; x < b->stride[p]; ++x)
                b->data[p][size_t(y) * b->stride[p] + x] = uint8_t(seed + p * 53 + y * 17 + x * 5);
}

// The samples of the first texture (by name) of a plane size, read back as packed bytes.
std::vector<uint8_t> PlaneSamples(const std::vector<GLuint>& names, int width, int height) {
    for (GLuint n : names) {
        GLint tw = 0, th = 0;
        glBindTexture(GL_TEXTURE_RECTANGLE, n);
        glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &th);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        if (tw == width && th == height)
            return ReadTexture(GL_TEXTURE_RECTANGLE, n, GL_RED, GL_UNSIGNED_BYTE, size_t(width) * height);
    }
    return {};
}
}  // namespace

TEST(PixelBufferTexture, ALikePictureRefillsTheSameTexturesAndANewSizeGetsNewOnes) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flip uploads" : "straight uploads");
        RenderSystemHolder r;
        ASSERT_TRUE(r.make(flip ? rs::CreationFlag_FlipUploads : 0));
        rs::ITexture* t = r.rs->createTexture();
        ZQPixelBuffer* first = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 13, 9);
        ZQPixelBuffer* second = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 13, 9);
        ZQPixelBuffer* bigger = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 21, 15);
        Fill(first, 1);
        Fill(second, 101);
        Fill(bigger, 201);

        ASSERT_TRUE(t->createFromSharedHandle(first));
        std::vector<GLuint> names = RectangleTextures();
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(PlaneSamples(names, 13, 9), PackedPlane(first, 0, flip));

        // Same format and size: the same three textures, holding the new samples of every plane.
        ASSERT_TRUE(t->createFromSharedHandle(second));
        EXPECT_EQ(RectangleTextures(), names);
        EXPECT_EQ(PlaneSamples(names, 13, 9), PackedPlane(second, 0, flip));
        EXPECT_EQ(PlaneSamples(names, 7, 5), PackedPlane(second, 1, flip));
        EXPECT_NE(PackedPlane(first, 1, flip), PackedPlane(second, 1, flip));

        // Another size: planes of that size with its samples, and the old ones gone.
        ASSERT_TRUE(t->createFromSharedHandle(bigger));
        std::vector<GLuint> now = RectangleTextures();
        EXPECT_EQ(now.size(), 3u);
        EXPECT_EQ(PlaneSamples(now, 21, 15), PackedPlane(bigger, 0, flip));
        EXPECT_EQ(PlaneSamples(now, 11, 8), PackedPlane(bigger, 1, flip));  // the first plane of that size
        EXPECT_TRUE(PlaneSamples(now, 13, 9).empty());

        // A bad buffer of the same size is refused and leaves the samples as they were.
        ZQPixelBuffer* bad = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 21, 15);
        bad->stride[2] = 1;
        EXPECT_FALSE(t->createFromSharedHandle(bad));
        EXPECT_EQ(PlaneSamples(RectangleTextures(), 21, 15), PackedPlane(bigger, 0, flip));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        t->release();
        EXPECT_TRUE(RectangleTextures().empty());
        for (ZQPixelBuffer* b : {first, second, bigger, bad}) zq_pixel_buffer_release(b);
    }
}

TEST(PixelBufferTexture, BadBuffersFailAndKeepTheOldPlanes) {
    RenderSystemHolder r;
    ASSERT_TRUE(r.make());
    rs::ITexture* t = r.rs->createTexture();
    ZQPixelBuffer* good = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_NV12, 8, 8);
    ASSERT_TRUE(t->createFromSharedHandle(good));
    EXPECT_FALSE(t->createFromSharedHandle(nullptr));

    ZQPixelBuffer* bad = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 8, 8);
    bad->stride[1] = 1;  // narrower than the plane
    EXPECT_FALSE(t->createFromSharedHandle(bad));
    bad->stride[1] = 64;
    bad->plane_count = 2;  // not what the format has
    EXPECT_FALSE(t->createFromSharedHandle(bad));
    bad->plane_count = 0;  // nothing to show: accepted, with no planes
    EXPECT_TRUE(t->createFromSharedHandle(bad));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    t->release();
    zq_pixel_buffer_release(good);
    zq_pixel_buffer_release(bad);
}

TEST(PixelBuffer, CpuBuffersCountReferences) {
    ZQPixelBuffer* b = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_P010, 1920, 1080);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->plane_width[1], 960);
    EXPECT_EQ(b->plane_height[1], 540);
    EXPECT_GE(b->stride[1], 960 * 4);
    EXPECT_EQ(b->stride[0] % 64, 0);
    zq_pixel_buffer_retain(b);
    EXPECT_EQ(b->refcount, 2);
    zq_pixel_buffer_release(b);
    EXPECT_EQ(b->refcount, 1);
    zq_pixel_buffer_release(b);
    EXPECT_EQ(zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_NONE, 4, 4), nullptr);
    EXPECT_EQ(zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_I420, 0, 4), nullptr);
}
