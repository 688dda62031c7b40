// Textures of every library format: upload through map/unmap, read back by the
// library and by OpenGL directly, flipped uploads, copies; plus the odd cases.
#include <cmath>

#include "VelkorModule.h"

using namespace velkortest;

namespace {

enum class Fill { Bytes, SNorm8, SNorm16, Half, Float, R11G11B10 };

struct FormatCase {
    const char* name;
    int32_t dataFormat;
    int32_t channels;
    int32_t order;
    uint8_t widths[4];  // all zero: no bit widths
    int bytesPerPixel;
    GLenum internalFormat;
    GLenum readFormat, readType;  // the test's own read-back
    Fill fill;
    bool renderable;  // copies need the source attached to a framebuffer
};

const FormatCase kFormats[] = {
    {"R8I", 0, 1, 0, {}, 1, GL_R8I, GL_RED_INTEGER, GL_BYTE, Fill::Bytes, true},
    {"RG8I", 0, 2, 0, {}, 2, GL_RG8I, GL_RG_INTEGER, GL_BYTE, Fill::Bytes, true},
    {"RGB8I", 0, 3, 0, {}, 3, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, Fill::Bytes, false},
    {"RGBA8I", 0, 4, 1, {}, 4, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, Fill::Bytes, true},
    {"R8UI", 1, 1, 0, {}, 1, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"RGBA8UI", 1, 4, 1, {}, 4, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"R8_SNORM", 2, 1, 0, {}, 1, GL_R8_SNORM, GL_RED, GL_BYTE, Fill::SNorm8, false},
    {"RGBA8_SNORM", 2, 4, 1, {}, 4, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, Fill::SNorm8, false},
    {"R8", 3, 1, 0, {}, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"RG8", 3, 2, 0, {}, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"RGB8", 3, 3, 0, {}, 3, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"RGBA", 3, 4, 1, {}, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"BGRA", 3, 4, 2, {}, 4, GL_BGRA, GL_BGRA, GL_UNSIGNED_BYTE, Fill::Bytes, true},
    {"R16I", 4, 1, 0, {}, 2, GL_R16I, GL_RED_INTEGER, GL_SHORT, Fill::Bytes, true},
    {"RGBA16I", 4, 4, 0, {}, 8, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, Fill::Bytes, true},
    {"R16_SNORM", 5, 1, 0, {}, 2, GL_R16_SNORM, GL_RED, GL_SHORT, Fill::SNorm16, false},
    {"R16UI", 6, 1, 0, {}, 2, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, Fill::Bytes, true},
    {"RG16UI", 6, 2, 0, {}, 4, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, Fill::Bytes, true},
    {"R16", 7, 1, 0, {}, 2, GL_R16, GL_RED, GL_UNSIGNED_SHORT, Fill::Bytes, true},
    {"RG16", 7, 2, 0, {}, 4, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, Fill::Bytes, true},
    {"RGB16", 7, 3, 0, {}, 6, GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, Fill::Bytes, false},
    {"RGBA16", 7, 4, 0, {}, 8, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, Fill::Bytes, true},
    {"R32I", 8, 1, 0, {}, 4, GL_R32I, GL_RED_INTEGER, GL_INT, Fill::Bytes, true},
    {"RGBA32I", 8, 4, 0, {}, 16, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, Fill::Bytes, true},
    {"R32UI", 9, 1, 0, {}, 4, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, Fill::Bytes, true},
    {"RGB32UI", 9, 3, 0, {}, 12, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, Fill::Bytes, false},
    {"R16F", 10, 1, 0, {}, 2, GL_R16F, GL_RED, GL_HALF_FLOAT, Fill::Half, true},
    {"RGBA16F", 10, 4, 0, {}, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, Fill::Half, true},
    {"R32F", 11, 1, 0, {}, 4, GL_R32F, GL_RED, GL_FLOAT, Fill::Float, true},
    {"RGB32F", 11, 3, 0, {}, 12, GL_RGB32F, GL_RGB, GL_FLOAT, Fill::Float, false},
    {"RGBA32F", 11, 4, 0, {}, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT, Fill::Float, true},
    {"RGB5_A1", 3, 4, 0, {5, 5, 5, 1}, 2, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, Fill::Bytes, true},
    {"RGB10_A2", 3, 4, 0, {10, 10, 10, 2}, 4, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, Fill::Bytes, true},
    {"RGB10_A2 packed", -1, 4, 0, {10, 10, 10, 2}, 4, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, Fill::Bytes, true},
    {"RGB10_A2UI", 9, 4, 0, {10, 10, 10, 2}, 4, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_10_10_10_2, Fill::Bytes, true},
    {"RGB565", 3, 3, 0, {5, 6, 5, 0}, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, Fill::Bytes, true},
    {"R11F_G11F_B10F", 11, 3, 0, {11, 11, 10, 0}, 4, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV,
     Fill::R11G11B10, true},
};

// Values each format stores exactly, so what goes in must come out.
std::vector<uint8_t> Pattern(const FormatCase& f, int w, int h, uint32_t seed) {
    size_t bytes = size_t(w) * h * f.bytesPerPixel;
    std::vector<uint8_t> out(bytes);
    size_t units = 0;
    for (size_t i = 0; i < bytes;) {
        uint32_t v = uint32_t(units++) * 2654435761u + seed;
        switch (f.fill) {
        case Fill::Bytes: out[i++] = uint8_t(v >> 13); break;
        case Fill::SNorm8: out[i++] = uint8_t(int8_t(int((v >> 13) % 255) - 127)); break;
        case Fill::SNorm16: {
            int16_t s = int16_t(int((v >> 9) % 65535) - 32767);
            memcpy(&out[i], &s, 2);
            i += 2;
            break;
        }
        case Fill::Half: {
            uint16_t hv = uint16_t(0x3C00 + ((v >> 11) & 0x3FF));  // normal values in [1, 2)
            memcpy(&out[i], &hv, 2);
            i += 2;
            break;
        }
        case Fill::Float: {
            float fv = float((v >> 12) % 4096) * 0.25f - 100.0f;
            memcpy(&out[i], &fv, 4);
            i += 4;
            break;
        }
        case Fill::R11G11B10: {
            // Exponents below the maximum: no infinities or NaNs; sign-less floats.
            uint32_t r = ((10 + (v & 7)) << 6) | ((v >> 3) & 63);
            uint32_t g = ((8 + ((v >> 9) & 7)) << 6) | ((v >> 12) & 63);
            uint32_t b = ((12 + ((v >> 18) & 7)) << 5) | ((v >> 21) & 31);
            uint32_t packed = r | (g << 11) | (b << 22);
            memcpy(&out[i], &packed, 4);
            i += 4;
            break;
        }
        }
    }
    return out;
}

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& in, int rowBytes, int h) {
    std::vector<uint8_t> out(in.size());
    for (int y = 0; y < h; ++y) memcpy(&out[size_t(y) * rowBytes], &in[size_t(h - 1 - y) * rowBytes], size_t(rowBytes));
    return out;
}

rs::TextureCreationDesc Desc(const FormatCase& f, int w, int h, uint8_t* widths) {
    rs::TextureCreationDesc d{};
    d.type = 1;
    d.dataFormat = f.dataFormat;
    d.channels = f.channels;
    d.channelOrder = f.order;
    d.width = w;
    d.height = h;
    d.sampleCount = 1;
    bool packed = f.widths[0] != 0;
    if (packed) memcpy(widths, f.widths, 4);
    d.bitWidths = packed ? widths : nullptr;
    return d;
}

// Writes data through map/unmap; the pitch is the packed row (unpack alignment 1).
bool Upload(rs::ITexture* t, const std::vector<uint8_t>& data, int rowBytes, int h) {
    int pitch = -1;
    auto* p = static_cast<uint8_t*>(t->map(rs::MapType_Write, false, &pitch));
    if (!p || pitch != rowBytes) {
        if (p) t->unmap();
        return false;
    }
    memcpy(p, data.data(), size_t(rowBytes) * h);
    t->unmap();
    return true;
}

std::vector<uint8_t> MapRead(rs::ITexture* t, size_t bytes) {
    int pitch = 0;
    auto* p = static_cast<uint8_t*>(t->map(rs::MapType_Read, false, &pitch));
    if (!p) return {};
    std::vector<uint8_t> out(p, p + bytes);
    t->unmap();
    return out;
}

}  // namespace

class TextureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextureFormats, UploadsMapsFlipsAndCopies) {
    const FormatCase& f = GetParam();
    const int w = 7, h = 5, rowBytes = w * f.bytesPerPixel;
    const size_t bytes = size_t(rowBytes) * h;
    uint8_t widths[4];
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flip uploads" : "straight uploads");
        RenderSystemHolder r;
        ASSERT_TRUE(r.make(flip ? rs::CreationFlag_FlipUploads : 0));
        rs::ITexture* t = r.rs->createTexture();
        ASSERT_TRUE(t->create(Desc(f, w, h, widths)));
        EXPECT_EQ(t->nativeFormat(), f.internalFormat == GL_BGRA ? GLenum(GL_BGRA) : f.internalFormat);
        auto data = Pattern(f, w, h, 17);
        ASSERT_TRUE(Upload(t, data, rowBytes, h));
        auto expected = flip ? FlipRows(data, rowBytes, h) : data;
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, t->native(), f.readFormat, f.readType, bytes), expected);
        EXPECT_EQ(MapRead(t, bytes), expected);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        if (f.renderable) {
            rs::ITexture* copy = r.rs->createTexture();
            ASSERT_TRUE(copy->create(Desc(f, w, h, widths)));
            copy->copyFrom(t, nullptr, nullptr);
            EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, copy->native(), f.readFormat, f.readType, bytes), expected);
            copy->release();
        }
        EXPECT_EQ(t->release(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, TextureFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

class Textures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.make()); }
    rs::ITexture* make(int w, int h, int df = 3, int ch = 4, int order = 1, int samples = 1, uint32_t bind = 0) {
        rs::ITexture* t = r.rs->createTexture();
        rs::TextureCreationDesc d{};
        d.type = 1;
        d.dataFormat = df;
        d.channels = ch;
        d.channelOrder = order;
        d.width = w;
        d.height = h;
        d.sampleCount = samples;
        d.bindFlags = bind;
        ok = t->create(d);
        return t;
    }
    RenderSystemHolder r;
    bool ok = false;
};

TEST_F(Textures, UnknownFormatFailsAndKeepsNothingBound) {
    rs::ITexture* t = make(4, 4, 12, 4);
    EXPECT_FALSE(ok);
    t->release();
    t = make(4, 4, 3, 5);
    EXPECT_FALSE(ok);
    t->release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Textures, PitchFollowsTheUnpackAlignment) {
    rs::ITexture* t = make(5, 2, 3, 3);
    ASSERT_TRUE(ok);
    for (auto [alignment, pitch] : {std::pair{1, 15}, std::pair{4, 16}, std::pair{8, 16}}) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        int got = 0;
        ASSERT_NE(t->map(rs::MapType_Write, false, &got), nullptr);
        EXPECT_EQ(got, pitch) << alignment;
        t->unmap();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    t->release();
}

TEST_F(Textures, MultisampleCopyResolvesIntoAPlainTexture) {
    rs::ITexture* ms = make(8, 8, 3, 4, 1, 4, rs::BindFlag_RenderTarget);
    ASSERT_TRUE(ok);
    GLint target = 0;
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, ms->native());
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &target);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    EXPECT_EQ(target, 4);
    ASSERT_TRUE(ms->setAsRenderTarget());
    ms->clear(1, 0xFF10C080u, 0, 0);
    EXPECT_TRUE(ms->createDepthStencil());
    rs::ITexture* plain = make(8, 8);
    plain->copyFrom(ms, nullptr, nullptr);
    auto px = ReadTexture(GL_TEXTURE_2D, plain->native(), GL_RGBA, GL_UNSIGNED_BYTE, 8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 0x10);
        ASSERT_EQ(px[i + 1], 0xC0);
        ASSERT_EQ(px[i + 2], 0x80);
    }
    EXPECT_EQ(ms->release(), 0u);
    plain->release();
}

TEST_F(Textures, CopyWithRectanglesAndFromTheFarCorner) {
    rs::ITexture* src = make(6, 4);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> data(6 * 4 * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    ASSERT_TRUE(Upload(src, data, 24, 4));
    rs::ITexture* dst = make(2, 2);
    rs::Rect s{3, 1, 2, 2}, d{0, 0, 2, 2};
    dst->copyFrom(src, &s, &d);
    auto px = ReadTexture(GL_TEXTURE_2D, dst->native(), GL_RGBA, GL_UNSIGNED_BYTE, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(px[size_t(y * 2 + x) * 4], data[size_t((1 + y) * 6 + 3 + x) * 4]);
    src->release();
    dst->release();

    // With the flip flag a whole copy takes the source's far corner.
    RenderSystemHolder flipped;
    ASSERT_TRUE(flipped.make(rs::CreationFlag_FlipUploads));
    rs::ITexture* big = flipped.rs->createTexture();
    rs::ITexture* small = flipped.rs->createTexture();
    rs::TextureCreationDesc desc{1, 3, 4, 1, 0, 0, 6, 4, {}, 1, 0, 0, nullptr};
    ASSERT_TRUE(big->create(desc));
    ASSERT_TRUE(Upload(big, data, 24, 4));
    desc.width = desc.height = 2;
    ASSERT_TRUE(small->create(desc));
    small->copyFrom(big, nullptr, nullptr);
    auto bigPx = ReadTexture(GL_TEXTURE_2D, big->native(), GL_RGBA, GL_UNSIGNED_BYTE, data.size());
    px = ReadTexture(GL_TEXTURE_2D, small->native(), GL_RGBA, GL_UNSIGNED_BYTE, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(px[size_t(y * 2 + x) * 4], bigPx[size_t((2 + y) * 6 + 4 + x) * 4]);
    big->release();
    small->release();
}

TEST_F(Textures, NativeWrapDescribesAndOwnsTheTexture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB10_A2, 3, 2, 0, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    const uint32_t record[7] = {name, GL_TEXTURE_2D, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, 3, 2};
    rs::ITexture* t = r.rs->createTexture();
    ASSERT_TRUE(t->createFromNative(const_cast<uint32_t*>(record), nullptr));
    rs::TextureCreationDesc d{};
    t->getDesc(d);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.dataFormat, 3);
    EXPECT_EQ(d.channels, 4);
    ASSERT_NE(d.bitWidths, nullptr);
    EXPECT_EQ(d.bitWidths[0], 10);
    EXPECT_EQ(d.bitWidths[3], 2);
    EXPECT_EQ(t->native(), name);
    t->release();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(Textures, ReferenceCountEndsTheTextureAtZero) {
    rs::ITexture* t = make(2, 2, 3, 4, 1, 1, rs::BindFlag_RenderTarget);
    ASSERT_TRUE(t->createDepthStencil());
    GLuint name = t->native(), depth = t->nativeDepthStencil();
    EXPECT_EQ(t->addref(), 2u);
    EXPECT_EQ(t->release(), 1u);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(t->release(), 0u);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_FALSE(glIsRenderbuffer(depth));  // the depth-stencil goes with its texture
}

TEST_F(Textures, RenderTargetNeedsTheFlagAndStartsBlack) {
    rs::ITexture* plain = make(4, 4);
    EXPECT_FALSE(plain->setAsRenderTarget());
    EXPECT_FALSE(plain->createDepthStencil());
    rs::ITexture* target = make(4, 4, 3, 4, 1, 1, rs::BindFlag_RenderTarget);
    auto px = ReadTexture(GL_TEXTURE_2D, target->native(), GL_RGBA, GL_UNSIGNED_BYTE, 64);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255);
    plain->release();
    target->release();
}
