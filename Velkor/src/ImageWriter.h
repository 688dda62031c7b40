// Writes 8-bit RGBA pixels (alpha ignored, top row first) as a BMP, PNG or JPEG file.
#pragma once

#include "RSTypes.h"

namespace rs {

// False when the image cannot be encoded or the file cannot be written completely.
bool SavePicture(const wchar_t* path, const void* pixels, int pitch, int width, int height, ImageFormat format);

}  // namespace rs
