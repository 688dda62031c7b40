// Texture storage, render targets, CPU mapping through pixel-transfer buffers,
// copies and saving. Framebuffers used for a copy are made per call: framebuffer
// objects belong to one context, and a texture may be used from several.
#include "GLTexture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "GLFormats.h"
#include "GLTextureFlipper.h"
#include "ImageWriter.h"
#include "MediaLog.h"
#include "Velkor.h"

namespace rs {

namespace {
void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}
}  // namespace

GLTexture::GLTexture(Velkor* render) : m_render(render) { m_desc.sampleCount = 1; }

GLTexture::~GLTexture() { destroyObjects(true); }

uint32_t GLTexture::release() {
    int32_t left = --m_refs;
    if (left == 0) delete this;
    return uint32_t(left);
}

void GLTexture::destroyObjects(bool dropPlanes) {
    bool hasObjects = m_name || m_depthStencil || m_framebuffer || m_writePbo || m_readPbo || !m_planes.empty();
    if (!hasObjects) return;
    if (!GLContext::CurrentGLContext()) {
        MediaLog("%s, no gl context bound", "destroy");
        return;
    }
    GLuint buffers[] = {m_writePbo, m_readPbo};
    glDeleteBuffers(2, buffers);
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
    if (m_name) glDeleteTextures(1, &m_name);
    m_writePbo = m_readPbo = m_framebuffer = m_depthStencil = m_name = 0;
    m_writePboSize = m_readPboSize = 0;
    m_mapped = false;
    if (dropPlanes) {
        for (auto& p : m_planes) glDeleteTextures(1, &p.name);
        m_planes.clear();
    }
}

bool GLTexture::create(const TextureCreationDesc& desc) {
    m_createContext = m_render->ensureContext();
    destroyObjects(true);
    m_desc = desc;
    if (desc.bitWidths) {
        memcpy(m_bitWidths, desc.bitWidths, 4);
        m_desc.bitWidths = m_bitWidths;
    }
    m_internalFormat = InternalFormatFor(desc.dataFormat, desc.channels, desc.channelOrder, m_desc.bitWidths);
    m_format = UploadFormatFor(m_internalFormat);
    m_type = UploadTypeFor(m_internalFormat);
    GLenum storage = StorageFormatFor(m_internalFormat);

    glGenTextures(1, &m_name);
    if (desc.type != 1) return true;

    bool multisample = desc.sampleCount >= 2;
    m_target = multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    ClearErrors();
    glBindTexture(m_target, m_name);
    if (multisample)
        glTexImage2DMultisample(m_target, desc.sampleCount, storage, desc.width, desc.height, GL_TRUE);
    else
        glTexImage2D(m_target, 0, GLint(storage), desc.width, desc.height, 0, m_format, m_type, nullptr);
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        MediaLog("%s,err:%d,width:%d,height:%d,fmt:%d fail", "create", int(err), desc.width, desc.height,
                 int(m_internalFormat));
        glBindTexture(m_target, 0);
        return false;
    }
    if (!multisample) {  // a multisample texture has no sampling parameters
        glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(m_target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(m_target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (desc.bindFlags & BindFlag_RenderTarget) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_target, m_name, 0);
        GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            MediaLog("%s,fbo:%d,status:%d,not GL_FRAMEBUFFER_COMPLETE", "create", int(m_framebuffer), int(status));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    }
    glBindTexture(m_target, 0);
    return true;
}

bool GLTexture::createFromNative(void* native, void*) {
    if (!native) return false;
    const auto* r = static_cast<const uint32_t*>(native);
    m_render->ensureContext();
    destroyObjects(true);
    m_name = r[0];
    m_target = r[1];
    m_internalFormat = r[2];
    m_format = r[3];
    m_type = r[4];
    m_desc.width = int32_t(r[5]);
    m_desc.height = int32_t(r[6]);
    m_desc.bitWidths = nullptr;
    DescribeInternalFormat(m_internalFormat, m_desc, m_bitWidths);
    return true;
}

bool GLTexture::createFromSharedHandle(void* handle) {
    GLContext* context = m_render->ensureContext();
    if (!context) return false;
    // A picture like the last one goes into the same textures: no new storage per frame.
    if (!m_planes.empty() && context->updateTextureFromHandle(handle, m_planes)) return true;
    std::vector<GLTextureResource> planes;
    if (!context->createTextureFromHandle(handle, planes)) return false;
    destroyObjects(true);
    m_planes = std::move(planes);
    return true;
}

void GLTexture::clear(int flags, uint32_t color, float depth, int stencil) {
    m_render->ensureContext();
    GLint current = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &current);
    if (GLuint(current) != m_framebuffer && current != m_foreignFramebufferTold) {
        m_foreignFramebufferTold = current;
        MediaLog("%s,cur fbo:%d != my bfo:%d", "clear", int(current), int(m_framebuffer));
    }
    GLbitfield bits = 0;
    if (flags & 1) {
        glClearColor(float((color >> 16) & 0xFF) / 255.f, float((color >> 8) & 0xFF) / 255.f,
                     float(color & 0xFF) / 255.f, float((color >> 24) & 0xFF) / 255.f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & 2) {
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & 4) {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

bool GLTexture::setAsRenderTarget() {
    if (!m_framebuffer) {
        MediaLog("%s, not a render target", "setAsRenderTarget");
        return false;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_desc.width, m_desc.height);
    return true;
}

int GLTexture::rowPitch() const {
    GLint alignment = 1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    int row = BytesPerPixel(m_desc) * m_desc.width;
    return (row + alignment - 1) / alignment * alignment;
}

void* GLTexture::map(MapType type, bool, int* pitch) {
    m_render->ensureContext();
    if (!m_name || m_target != GL_TEXTURE_2D || m_mapped) return nullptr;
    m_mapType = type;
    int rowBytes = rowPitch();
    GLsizeiptr size = GLsizeiptr(rowBytes) * m_desc.height;
    GLbitfield access = type == MapType_Read ? GL_MAP_READ_BIT
                        : type == MapType_Write ? GL_MAP_WRITE_BIT
                        : type == MapType_ReadWrite ? (GL_MAP_READ_BIT | GL_MAP_WRITE_BIT) : 0;
    bool read = type == MapType_Read;
    GLenum bufferTarget = read ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER;
    GLuint& pbo = read ? m_readPbo : m_writePbo;
    GLsizeiptr& pboSize = read ? m_readPboSize : m_writePboSize;
    ClearErrors();
    if (!pbo) glGenBuffers(1, &pbo);
    glBindBuffer(bufferTarget, pbo);
    // A larger pitch (the alignment changed) needs a larger transfer buffer.
    if (pboSize < size) {
        glBufferData(bufferTarget, size, nullptr, GL_STREAM_READ);
        pboSize = size;
    }
    if (read) {
        // Rows are packed with the alignment the pitch was computed with.
        GLint packAlignment = 4, unpackAlignment = 1;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        glPixelStorei(GL_PACK_ALIGNMENT, unpackAlignment);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glGetTexImage(GL_TEXTURE_2D, 0, m_format, m_type, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        if (GLenum err = glGetError(); err != GL_NO_ERROR) {
            MediaLog("%s,read back fail,err:%d", "map", int(err));
            glBindBuffer(bufferTarget, 0);
            return nullptr;
        }
    }
    void* ptr = glMapBufferRange(bufferTarget, 0, size, access);
    glBindBuffer(bufferTarget, 0);
    if (ptr) {
        m_mapped = true;
        if (pitch) *pitch = rowBytes;
    }
    return ptr;
}

void GLTexture::unmap() {
    if (!m_mapped) return;
    m_mapped = false;
    if (m_mapType == MapType_Read) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, m_readPbo);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return;
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_writePbo);
    glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    ClearErrors();
    if (m_render->flags() & CreationFlag_FlipUploads) {
        FlipToTexture(GL_TEXTURE_2D, m_name, m_format, m_type, m_desc.width, m_desc.height, nullptr, rowPitch());
    } else {
        glBindTexture(GL_TEXTURE_2D, m_name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_desc.width, m_desc.height, m_format, m_type, nullptr);
    }
    if (GLenum err = glGetError(); err != GL_NO_ERROR)
        MediaLog("%s,MT_WRITE_ONLY,glTexSubImage2D fail,err:%d", "unmap", int(err));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLTexture::bind(ShaderType stage, int slot) {
    if (slot < 0) return;
    bindEx(stage, slot, 0);
}

void GLTexture::bindEx(ShaderType, int slot, int plane) {
    GLResourceBinding b{int32_t(m_target), m_name, 0, slot};
    if (m_name == 0 && plane >= 0 && size_t(plane) < m_planes.size()) {
        b.target = m_planes[size_t(plane)].target;
        b.name = m_planes[size_t(plane)].name;
    }
    m_render->addResourceBinding(b);
}

void GLTexture::unbind(ShaderType, int slot) { m_render->removeResourceBinding(GLResourceBinding{0, 0, 0, slot}); }

void GLTexture::copyFrom(ITexture* sourceTexture, Rect* sourceRect, Rect* destRect) {
    if (!sourceTexture) return;
    auto* source = static_cast<GLTexture*>(sourceTexture);
    GLContext* current = m_render->ensureContext();
    ClearErrors();
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    GLuint fbos[2] = {};
    glGenFramebuffers(2, fbos);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, source->m_target, source->native(), 0);
    bool bothRects = sourceRect && destRect;
    int w = m_desc.width, h = m_desc.height;

    if (m_target == GL_TEXTURE_2D && source->m_target == GL_TEXTURE_2D) {
        glBindTexture(GL_TEXTURE_2D, m_name);
        if (bothRects) {
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, destRect->x, destRect->y, sourceRect->x, sourceRect->y,
                                sourceRect->width, sourceRect->height);
        } else if (m_render->flags() & CreationFlag_FlipUploads) {
            TextureCreationDesc s{};
            source->getDesc(s);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, std::max(0, s.width - w), std::max(0, s.height - h), w, h);
        } else {
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    } else if (m_target == GL_TEXTURE_2D && source->m_target == GL_TEXTURE_2D_MULTISAMPLE) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
        if (bothRects)
            glBlitFramebuffer(sourceRect->x, sourceRect->y, sourceRect->x + sourceRect->width,
                              sourceRect->y + sourceRect->height, destRect->x, destRect->y,
                              destRect->x + destRect->width, destRect->y + destRect->height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        else
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (GLenum err = glGetError(); err != GL_NO_ERROR) MediaLog("%s,fail,err:%d", "copyFrom", int(err));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    glDeleteFramebuffers(2, fbos);
    if (m_createContext != current || source->m_createContext != current) glFinish();
}

bool GLTexture::createDepthStencil() {
    if (!m_framebuffer) {
        MediaLog("%s texture:%p is not a render target", "createDepthStencil", static_cast<void*>(this));
        return false;
    }
    GLint previousDraw = 0, previousRb = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRb);
    if (!m_depthStencil) glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    if (m_desc.sampleCount >= 2)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_desc.sampleCount, GL_DEPTH24_STENCIL8, m_desc.width,
                                         m_desc.height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_desc.width, m_desc.height);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRb));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        MediaLog("%s glCheckFramebufferStatus not complete,err:%d", "createDepthStencil", int(glGetError()));
        return false;
    }
    return true;
}

void GLTexture::resize(int width, int height) {
    m_render->ensureContext();
    m_desc.width = width;
    m_desc.height = height;
    if (!m_name) return;
    ClearErrors();
    glBindTexture(m_target, m_name);
    GLenum storage = StorageFormatFor(m_internalFormat);
    if (m_desc.sampleCount >= 2)
        glTexImage2DMultisample(m_target, m_desc.sampleCount, storage, width, height, GL_TRUE);
    else
        glTexImage2D(m_target, 0, GLint(storage), width, height, 0, m_format, m_type, nullptr);
    glBindTexture(m_target, 0);
    if (GLenum err = glGetError(); err != GL_NO_ERROR) MediaLog("%s,w:%d,h:%d,err:%d", "resize", width, height, int(err));
    GLuint buffers[] = {m_writePbo, m_readPbo};
    glDeleteBuffers(2, buffers);
    m_writePbo = m_readPbo = 0;
    m_writePboSize = m_readPboSize = 0;
    m_mapped = false;
    if (m_depthStencil) {
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
        if (m_desc.sampleCount >= 2)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_desc.sampleCount, GL_DEPTH24_STENCIL8, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
    }
}

bool GLTexture::saveToFile(const wchar_t* path, ImageFormat format) {
    if (!path) return false;
    m_render->ensureContext();
    if (!m_name || m_target != GL_TEXTURE_2D || m_desc.width <= 0 || m_desc.height <= 0) {
        MediaLog("%s,no readable texture", "saveToFile");
        return false;
    }
    // Read as 8-bit RGBA whatever the storage, so every readable format saves its colours.
    const int w = m_desc.width, h = m_desc.height, pitch = w * 4;
    std::vector<uint8_t> bottomUp(size_t(pitch) * size_t(h));
    ClearErrors();
    GLint packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        MediaLog("%s,read back fail,err:%d", "saveToFile", int(err));
        return false;
    }
    // OpenGL's first row is the bottom one; image files start at the top.
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < h; ++y)
        memcpy(&topDown[size_t(y) * pitch], &bottomUp[size_t(h - 1 - y) * pitch], size_t(pitch));
    return SavePicture(path, topDown.data(), pitch, w, h, format);
}

}  // namespace rs
