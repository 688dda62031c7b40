// Uploads rows into a texture in reverse order, so the first row given lands at the
// top (highest y). Works from client memory or from the bound unpack buffer, needs no
// framebuffer, and so serves every format, renderable or not.
#pragma once

#include <epoxy/gl.h>

namespace rs {

// base: client pointer, or byte offset into the bound GL_PIXEL_UNPACK_BUFFER.
void FlipToTexture(GLenum target, GLuint texture, GLenum format, GLenum type, int width, int height,
                   const void* base, int pitch);

}  // namespace rs
