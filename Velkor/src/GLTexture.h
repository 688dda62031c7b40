// A texture of the render system: storage of a library format, a wrapped OpenGL
// texture, or the planes of a decoder pixel buffer; optionally a render target.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <vector>

#include "GLContext.h"
#include "IRenderSystem.h"

namespace rs {

class Velkor;

class GLTexture final : public ITexture {
public:
    explicit GLTexture(Velkor* render);
    ~GLTexture() override;

    bool createFromFile(const wchar_t*) override { return false; }
    bool createFromSharedHandle(void* handle) override;
    bool create(const TextureCreationDesc& desc) override;
    bool createFromNative(void* native, void*) override;
    void clear(int flags, uint32_t color, float depth, int stencil) override;
    bool setAsRenderTarget() override;
    void* map(MapType type, bool, int* pitch) override;
    void unmap() override;
    void bind(ShaderType stage, int slot) override;
    void unbind(ShaderType stage, int slot) override;
    uint32_t addref() override { return uint32_t(++m_refs); }
    uint32_t release() override;
    void copyFrom(ITexture* source, Rect* sourceRect, Rect* destRect) override;
    void getDesc(TextureCreationDesc& desc) override { desc = m_desc; }
    void* sharedHandle() override { return nullptr; }
    void* getDC() override { return nullptr; }
    void releaseDC() override {}
    uint32_t native() override { return m_name; }
    bool createDepthStencil() override;
    uint32_t nativeDepthStencil() override { return m_depthStencil; }
    uint32_t nativeFormat() override { return m_internalFormat; }
    bool saveToFile(const wchar_t* path, ImageFormat format) override;
    void bindEx(ShaderType stage, int slot, int plane) override;

    void resize(int width, int height);
    GLenum target() const { return m_target; }
    GLuint framebufferName() const { return m_framebuffer; }
    GLContext* creationContext() const { return m_createContext; }
    const std::vector<GLTextureResource>& planes() const { return m_planes; }

private:
    // Deletes the OpenGL objects; planes too when dropPlanes.
    void destroyObjects(bool dropPlanes);
    int rowPitch() const;

    Velkor* m_render;
    GLuint m_name = 0;
    GLuint m_depthStencil = 0;
    GLuint m_framebuffer = 0;
    // The other framebuffer a clear last found bound: a host that draws into its own one does so every
    // frame, so the mismatch is told once, not per frame.
    GLint m_foreignFramebufferTold = -1;
    GLuint m_writePbo = 0;
    GLuint m_readPbo = 0;
    GLsizeiptr m_writePboSize = 0;
    GLsizeiptr m_readPboSize = 0;
    TextureCreationDesc m_desc{};
    uint8_t m_bitWidths[4] = {};
    std::atomic<int32_t> m_refs{1};
    GLenum m_target = GL_TEXTURE_2D;
    GLenum m_internalFormat = 0;
    GLenum m_format = GL_RGBA;
    GLenum m_type = GL_UNSIGNED_BYTE;
    MapType m_mapType = MapType_Read;
    bool m_mapped = false;
    std::vector<GLTextureResource> m_planes;
    GLContext* m_createContext = nullptr;
};

}  // namespace rs
