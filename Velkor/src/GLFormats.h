// Tables between the library's data formats and OpenGL formats.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "RSTypes.h"

namespace rs {

// Internal format for a data format and channel count (packed formats through
// bitWidths); 0 when there is none. GL_BGRA stands for 4-channel BGRA 8-bit.
GLenum InternalFormatFor(int32_t dataFormat, int32_t channels, int32_t channelOrder, const uint8_t* bitWidths);

// Upload format and type of an internal format.
GLenum UploadFormatFor(GLenum internalFormat);
GLenum UploadTypeFor(GLenum internalFormat);

// What OpenGL is given as internal format: the unsized BGR orders become RGB.
GLenum StorageFormatFor(GLenum internalFormat);

// Bytes of one component of a data format.
int BytesPerComponent(int32_t dataFormat);

// Bytes of one pixel as uploaded: packed formats by their bit widths.
int BytesPerPixel(const TextureCreationDesc& desc);

// Fills data format, channels, order and widths of desc from an internal format;
// unrecognised formats leave data format and channels as they were. Packed widths go
// to desc.bitWidths, or to widthStorage (4 bytes) when that is null.
void DescribeInternalFormat(GLenum internalFormat, TextureCreationDesc& desc, uint8_t* widthStorage);

}  // namespace rs
