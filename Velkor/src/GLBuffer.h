// A buffer object in one role: buffer texture, transform-feedback target or index buffer.
#pragma once

#include <epoxy/gl.h>

#include "IRenderSystem.h"

namespace rs {

class Velkor;

class GLBuffer final : public IBuffer {
public:
    GLBuffer(Velkor* render, BufferUsage usage, BufferPool pool) : m_render(render), m_usage(usage), m_pool(pool) {}

    bool create(DataFormat format, int elementSize, int elementCount) override;
    void* map(MapType type, bool, int*) override;
    void unmap() override;
    void bind(ShaderType stage, int slot) override;
    void unbind(ShaderType stage, int slot) override;
    void release() override;
    void copyFrom(IBuffer* source) override;
    BufferPool poolType() override { return m_pool; }

    void bindIndexBuffer() { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_name); }
    DataFormat dataType() const { return m_format; }
    GLuint name() const { return m_name; }
    GLenum target() const { return m_target; }
    GLenum internalFormat() const { return m_internalFormat; }
    int size() const { return m_size; }

private:
    ~GLBuffer() = default;

    Velkor* m_render;
    GLuint m_name = 0;
    BufferUsage m_usage;
    BufferPool m_pool;
    DataFormat m_format = DataFormat_UInt8;
    int m_size = 0;
    GLenum m_target = GL_ARRAY_BUFFER;
    GLenum m_bindingQuery = GL_ARRAY_BUFFER_BINDING;
    GLenum m_internalFormat = 0;
};

}  // namespace rs
