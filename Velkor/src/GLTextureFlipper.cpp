// Row-reversed uploads.
#include "GLTextureFlipper.h"

#include <cstdint>

namespace rs {

void FlipToTexture(GLenum target, GLuint texture, GLenum format, GLenum type, int width, int height,
                   const void* base, int pitch) {
    GLint previous = 0;
    glGetIntegerv(target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(target, texture);
    auto origin = reinterpret_cast<uintptr_t>(base);
    for (int row = 0; row < height; ++row)
        glTexSubImage2D(target, 0, 0, height - 1 - row, width, 1, format, type,
                        reinterpret_cast<const void*>(origin + uintptr_t(row) * uintptr_t(pitch)));
    glBindTexture(target, GLuint(previous));
}

}  // namespace rs
