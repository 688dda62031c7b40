// Turns 8-bit YUV planes into B G R A bytes with a picture's own matrix, range and offsets, as the
// screen's shader does, to within one level, then any colour change: the last steps of drawing a
// picture without GL.
#pragma once
#include <cstdint>

#include "PictureColour.h"
#include "ZQPixelBuffer.h"

namespace Corvex {

// planes: I420, I422 or I444; chroma is interpolated between its samples, placed by the colour's
// chroma shift. Writes planes.width x planes.height pixels at out, rows stride bytes apart, alpha 255.
// False for another format.
bool yuvToBgra(const ZQPixelBuffer& planes, const PictureColour& colour, uint8_t* out, int stride);

// A picture adjustment's colour change on B G R A pixels already clamped to the display's range, as the
// screen's shader applies it: m is the 3x3 matrix on R, G and B (row-major), results clamped again.
void changeColours(uint8_t* bgra, int stride, int width, int height, const float m[9]);

}  // namespace Corvex
