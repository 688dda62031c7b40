// The data-format table and its reverse.
#include "GLFormats.h"

#include <cstdlib>
#include <cstring>

namespace rs {

namespace {

const GLenum kTable[12][4] = {
    {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I},
    {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI},
    {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM},
    {GL_R8, GL_RG8, GL_RGB8, GL_RGBA},
    {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I},
    {GL_R16_SNORM, GL_RG16_SNORM, GL_RGB16_SNORM, GL_RGBA16_SNORM},
    {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI},
    {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16},
    {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I},
    {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI},
    {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F},
    {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F},
};

bool Widths(const uint8_t* w, int a, int b, int c, int d) { return w[0] == a && w[1] == b && w[2] == c && w[3] == d; }
bool Widths3(const uint8_t* w, int a, int b, int c) { return w[0] == a && w[1] == b && w[2] == c; }

struct Packed {
    GLenum format;
    int32_t dataFormat;
    int32_t channels;
    uint8_t widths[4];
};
const Packed kPacked[] = {
    {GL_RGB5_A1, DataFormat_UNorm8, 4, {5, 5, 5, 1}},
    {GL_RGB10_A2, DataFormat_UNorm8, 4, {10, 10, 10, 2}},
    {GL_RGB10_A2UI, DataFormat_UInt32, 4, {10, 10, 10, 2}},
    {GL_RGB565, DataFormat_UNorm8, 3, {5, 6, 5, 0}},
    {GL_R11F_G11F_B10F, DataFormat_Float32, 3, {11, 11, 10, 0}},
};

}  // namespace

GLenum InternalFormatFor(int32_t dataFormat, int32_t channels, int32_t channelOrder, const uint8_t* w) {
    if (w) {
        if (channels == 4 && Widths(w, 5, 5, 5, 1) && dataFormat == DataFormat_UNorm8) return GL_RGB5_A1;
        if (channels == 4 && Widths(w, 10, 10, 10, 2)) {
            if (dataFormat == DataFormat_UNorm8 || dataFormat == DataFormat_Packed) return GL_RGB10_A2;
            if (dataFormat == DataFormat_UInt32) return GL_RGB10_A2UI;
        }
        if (channels == 3 && Widths3(w, 5, 6, 5) && dataFormat == DataFormat_UNorm8) return GL_RGB565;
        if (channels == 3 && Widths3(w, 11, 11, 10) && dataFormat == DataFormat_Float32) return GL_R11F_G11F_B10F;
        return 0;
    }
    if (dataFormat < 0 || dataFormat > 11 || channels < 1 || channels > 4) return 0;
    if (dataFormat == DataFormat_UNorm8 && channels == 4 && channelOrder == ChannelOrder_BGRA) return GL_BGRA;
    return kTable[dataFormat][channels - 1];
}

namespace {
bool IsIntegerFormat(GLenum f) {
    switch (f) {
    case GL_R8I: case GL_RG8I: case GL_RGB8I: case GL_RGBA8I: case GL_R8UI: case GL_RG8UI: case GL_RGB8UI:
    case GL_RGBA8UI: case GL_R16I: case GL_RG16I: case GL_RGB16I: case GL_RGBA16I: case GL_R16UI:
    case GL_RG16UI: case GL_RGB16UI: case GL_RGBA16UI: case GL_R32I: case GL_RG32I: case GL_RGB32I:
    case GL_RGBA32I: case GL_R32UI: case GL_RG32UI: case GL_RGB32UI: case GL_RGBA32UI: case GL_RGB10_A2UI:
        return true;
    default:
        return false;
    }
}
}  // namespace

// Integer textures only take the _INTEGER upload formats; OpenGL refuses the plain ones.
GLenum UploadFormatFor(GLenum f) {
    GLenum base;
    switch (f) {
    case GL_RGBA: case GL_BGRA: case GL_RGB: case GL_BGR: return f;
    case GL_R8I: case GL_R8UI: case GL_R8_SNORM: case GL_R8: case GL_R16I: case GL_R16_SNORM:
    case GL_R16UI: case GL_R16: case GL_R32I: case GL_R32UI: case GL_R16F: case GL_R32F: base = GL_RED; break;
    case GL_RG8I: case GL_RG8UI: case GL_RG8_SNORM: case GL_RG8: case GL_RG16I: case GL_RG16_SNORM:
    case GL_RG16UI: case GL_RG16: case GL_RG32I: case GL_RG32UI: case GL_RG16F: case GL_RG32F: base = GL_RG; break;
    case GL_RGB8I: case GL_RGB8UI: case GL_RGB8_SNORM: case GL_RGB8: case GL_RGB16I: case GL_RGB16_SNORM:
    case GL_RGB16UI: case GL_RGB16: case GL_RGB32I: case GL_RGB32UI: case GL_RGB16F: case GL_RGB32F:
    case GL_RGB565: case GL_R11F_G11F_B10F: base = GL_RGB; break;
    case GL_RGBA8I: case GL_RGBA8UI: case GL_RGBA8_SNORM: case GL_RGBA8: case GL_RGBA16I:
    case GL_RGBA16_SNORM: case GL_RGBA16UI: case GL_RGBA16: case GL_RGBA32I: case GL_RGBA32UI:
    case GL_RGBA16F: case GL_RGBA32F: case GL_RGB5_A1: case GL_RGB10_A2: case GL_RGB10_A2UI: base = GL_RGBA; break;
    default: return f;
    }
    if (!IsIntegerFormat(f)) return base;
    switch (base) {
    case GL_RED: return GL_RED_INTEGER;
    case GL_RG: return GL_RG_INTEGER;
    case GL_RGB: return GL_RGB_INTEGER;
    default: return GL_RGBA_INTEGER;
    }
}

// Signed formats travel as signed types and half floats as half floats, so what the
// host writes comes back unchanged and a row is exactly the pitch map reports.
GLenum UploadTypeFor(GLenum f) {
    switch (f) {
    case GL_R8I: case GL_RG8I: case GL_RGB8I: case GL_RGBA8I:
    case GL_R8_SNORM: case GL_RG8_SNORM: case GL_RGB8_SNORM: case GL_RGBA8_SNORM: return GL_BYTE;
    case GL_R16I: case GL_RG16I: case GL_RGB16I: case GL_RGBA16I:
    case GL_R16_SNORM: case GL_RG16_SNORM: case GL_RGB16_SNORM: case GL_RGBA16_SNORM: return GL_SHORT;
    case GL_R16UI: case GL_RG16UI: case GL_RGB16UI: case GL_RGBA16UI:
    case GL_R16: case GL_RG16: case GL_RGB16: case GL_RGBA16: return GL_UNSIGNED_SHORT;
    case GL_R32I: case GL_RG32I: case GL_RGB32I: case GL_RGBA32I: return GL_INT;
    case GL_R32UI: case GL_RG32UI: case GL_RGB32UI: case GL_RGBA32UI: return GL_UNSIGNED_INT;
    case GL_R16F: case GL_RG16F: case GL_RGB16F: case GL_RGBA16F: return GL_HALF_FLOAT;
    case GL_R32F: case GL_RG32F: case GL_RGB32F: case GL_RGBA32F: return GL_FLOAT;
    case GL_RGB5_A1: return GL_UNSIGNED_SHORT_5_5_5_1;
    case GL_RGB10_A2: case GL_RGB10_A2UI: return GL_UNSIGNED_INT_10_10_10_2;
    case GL_RGB565: return GL_UNSIGNED_SHORT_5_6_5;
    case GL_R11F_G11F_B10F: return GL_UNSIGNED_INT_10F_11F_11F_REV;
    default: return GL_UNSIGNED_BYTE;
    }
}

GLenum StorageFormatFor(GLenum f) {
    if (f == GL_BGRA) return GL_RGBA;
    if (f == GL_BGR) return GL_RGB;
    return f;
}

int BytesPerPixel(const TextureCreationDesc& desc) {
    if (desc.bitWidths) {
        int bits = desc.bitWidths[0] + desc.bitWidths[1] + desc.bitWidths[2] + (desc.channels == 4 ? desc.bitWidths[3] : 0);
        return (bits + 7) / 8;
    }
    return BytesPerComponent(desc.dataFormat) * desc.channels;
}

int BytesPerComponent(int32_t df) {
    if ((df >= 4 && df <= 7) || df == 10) return 2;
    if (df == 8 || df == 9 || df == 11) return 4;
    return 1;
}

void DescribeInternalFormat(GLenum f, TextureCreationDesc& desc, uint8_t* widthStorage) {
    for (const Packed& p : kPacked) {
        if (p.format != f) continue;
        desc.dataFormat = p.dataFormat;
        desc.channels = p.channels;
        desc.channelOrder = ChannelOrder_Any;
        if (!desc.bitWidths) desc.bitWidths = widthStorage;
        memcpy(desc.bitWidths, p.widths, 4);
        return;
    }
    switch (f) {
    case GL_RGB: desc.dataFormat = DataFormat_UNorm8; desc.channels = 3; desc.channelOrder = ChannelOrder_Any; return;
    case GL_RGBA: desc.dataFormat = DataFormat_UNorm8; desc.channels = 4; desc.channelOrder = ChannelOrder_RGBA; return;
    case GL_BGR: desc.dataFormat = DataFormat_UNorm8; desc.channels = 3; desc.channelOrder = ChannelOrder_BGRA; return;
    case GL_BGRA: desc.dataFormat = DataFormat_UNorm8; desc.channels = 4; desc.channelOrder = ChannelOrder_BGRA; return;
    // 3-channel sized formats other than the float one are not told apart from their upload forms.
    case GL_RGB8: case GL_RGB16: case GL_RGB16F: case GL_RGB8I: case GL_RGB8UI: case GL_RGB16I:
    case GL_RGB16UI: case GL_RGB8_SNORM: case GL_RGB16_SNORM: desc.channelOrder = ChannelOrder_Any; return;
    default: break;
    }
    for (int df = 0; df < 12; ++df)
        for (int c = 0; c < 4; ++c)
            if (kTable[df][c] == f) {
                desc.dataFormat = df;
                desc.channels = c + 1;
                bool rgba8 = f == GL_RGBA8UI || f == GL_RGBA8I || f == GL_RGBA8_SNORM;
                desc.channelOrder = rgba8 ? ChannelOrder_RGBA : ChannelOrder_Any;
                return;
            }
    desc.channelOrder = ChannelOrder_Any;
}

}  // namespace rs
