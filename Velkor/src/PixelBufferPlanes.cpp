// One rectangle texture per plane of a decoder pixel buffer. The planes are CPU
// memory, so they are uploaded here, into the textures of the last picture when its
// planes had the same formats and sizes; with the flip flag the rows go in reversed.
#include <vector>

#include "EglGLContext.h"
#include "GLTextureFlipper.h"
#include "MediaLog.h"
#include "Velkor.h"
#include "ZQPixelBuffer.h"

namespace rs {

namespace {

struct PlaneFormat {
    GLenum internalFormat, format, type;
};

bool PlaneFormatFor(int32_t pixelFormat, int plane, PlaneFormat& out) {
    switch (pixelFormat) {
    case ZQ_PIXEL_FORMAT_BGRA: out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
    case ZQ_PIXEL_FORMAT_NV12:
        out = plane == 0 ? PlaneFormat{GL_RED, GL_RED, GL_UNSIGNED_BYTE} : PlaneFormat{GL_RG, GL_RG, GL_UNSIGNED_BYTE};
        return true;
    case ZQ_PIXEL_FORMAT_P010:
        out = plane == 0 ? PlaneFormat{GL_R16, GL_RED, GL_UNSIGNED_SHORT} : PlaneFormat{GL_RG16, GL_RG, GL_UNSIGNED_SHORT};
        return true;
    case ZQ_PIXEL_FORMAT_I420:
    case ZQ_PIXEL_FORMAT_I422:
    case ZQ_PIXEL_FORMAT_I444: out = {GL_RED, GL_RED, GL_UNSIGNED_BYTE}; return true;
    case ZQ_PIXEL_FORMAT_I420P10LE: out = {GL_R16, GL_RED, GL_UNSIGNED_SHORT}; return true;
    default: return false;
    }
}

// Pixel-store state changed for the upload and put back afterwards.
class ScopedUnpack {
public:
    ScopedUnpack() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_alignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &m_rowLength);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_buffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~ScopedUnpack() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_alignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_rowLength);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(m_buffer));
    }

private:
    GLint m_alignment = 4, m_rowLength = 0, m_buffer = 0;
};

// The plane's samples can be read: present, non-empty, rows at least as wide as the plane.
bool PlaneReadable(const ZQPixelBuffer* buffer, int i) {
    int bpe = zq_pixel_format_bytes_per_element(buffer->format, i);
    int w = buffer->plane_width[i], h = buffer->plane_height[i], stride = buffer->stride[i];
    return buffer->data[i] && bpe > 0 && w > 0 && h > 0 && stride >= w * bpe && stride % bpe == 0;
}

// Samples of plane i into the bound rectangle texture, whose storage has the plane's size.
void UploadPlaneSamples(const ZQPixelBuffer* buffer, int i, GLuint name, const PlaneFormat& f, bool flip) {
    int bpe = zq_pixel_format_bytes_per_element(buffer->format, i);
    int w = buffer->plane_width[i], h = buffer->plane_height[i], stride = buffer->stride[i];
    if (flip) {
        FlipToTexture(GL_TEXTURE_RECTANGLE, name, f.format, f.type, w, h, buffer->data[i], stride);
        return;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / bpe);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, f.format, f.type, buffer->data[i]);
}

void DeletePlanes(std::vector<GLTextureResource>& planes) {
    for (auto& p : planes) glDeleteTextures(1, &p.name);
    planes.clear();
}

}  // namespace

bool EglGLContext::createTextureFromHandle(void* handle, std::vector<GLTextureResource>& planes) {
    auto* buffer = static_cast<const ZQPixelBuffer*>(handle);
    if (!buffer || buffer->struct_size < sizeof(ZQPixelBuffer)) {
        MediaLog("%s,not a pixel buffer", "createTextureFromHandle");
        return false;
    }
    if (buffer->plane_count < 1) return true;  // nothing to show, and nothing wrong
    if (buffer->plane_count > ZQ_PIXEL_BUFFER_MAX_PLANES ||
        buffer->plane_count != zq_pixel_format_plane_count(buffer->format)) {
        MediaLog("%s,format:%d planes:%d not supported", "createTextureFromHandle", buffer->format,
                 buffer->plane_count);
        return false;
    }
    bool flip = m_render->flags() & CreationFlag_FlipUploads;
    ScopedUnpack unpack;
    planes.clear();
    for (int i = 0; i < buffer->plane_count; ++i) {
        PlaneFormat f{};
        PlaneFormatFor(buffer->format, i, f);
        int w = buffer->plane_width[i], h = buffer->plane_height[i];
        if (!PlaneReadable(buffer, i)) {
            MediaLog("%s,plane:%d bad geometry", "createTextureFromHandle", i);
            DeletePlanes(planes);
            return false;
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GLint(f.internalFormat), w, h, 0, f.format, f.type, nullptr);
        UploadPlaneSamples(buffer, i, name, f, flip);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        if (GLenum err = glGetError(); err != GL_NO_ERROR) {
            glDeleteTextures(1, &name);
            MediaLog("%s,upload plane:%d,err:%d", "createTextureFromHandle", i, int(err));
            DeletePlanes(planes);
            return false;
        }
        planes.push_back(
            {GL_TEXTURE_RECTANGLE, int32_t(f.internalFormat), int32_t(f.format), int32_t(f.type), name, w, h});
    }
    return true;
}

bool EglGLContext::updateTextureFromHandle(void* handle, std::vector<GLTextureResource>& planes) {
    auto* buffer = static_cast<const ZQPixelBuffer*>(handle);
    if (!buffer || buffer->struct_size < sizeof(ZQPixelBuffer) || buffer->plane_count < 1 ||
        size_t(buffer->plane_count) != planes.size() ||
        buffer->plane_count != zq_pixel_format_plane_count(buffer->format))
        return false;
    PlaneFormat formats[ZQ_PIXEL_BUFFER_MAX_PLANES] = {};
    // Everything is checked before the first upload, so a refusal leaves the old samples whole.
    for (int i = 0; i < buffer->plane_count; ++i) {
        const GLTextureResource& p = planes[size_t(i)];
        PlaneFormat& f = formats[i];
        if (!PlaneFormatFor(buffer->format, i, f) || !PlaneReadable(buffer, i) || p.target != GL_TEXTURE_RECTANGLE ||
            GLenum(p.internalFormat) != f.internalFormat || GLenum(p.format) != f.format || GLenum(p.type) != f.type ||
            p.width != buffer->plane_width[i] || p.height != buffer->plane_height[i])
            return false;
    }
    bool flip = m_render->flags() & CreationFlag_FlipUploads;
    ScopedUnpack unpack;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &previous);
    for (int i = 0; i < buffer->plane_count; ++i) {
        glBindTexture(GL_TEXTURE_RECTANGLE, planes[size_t(i)].name);
        UploadPlaneSamples(buffer, i, planes[size_t(i)].name, formats[i], flip);
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, GLuint(previous));
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        MediaLog("%s,upload,err:%d", "updateTextureFromHandle", int(err));
        return false;
    }
    return true;
}

}  // namespace rs
