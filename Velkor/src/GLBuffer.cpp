// Buffer storage, mapping, binding by role, and buffer-to-buffer copies.
#include "GLBuffer.h"

#include <limits>

#include "GLContext.h"
#include "GLFormats.h"
#include "MediaLog.h"
#include "Velkor.h"

namespace rs {

namespace {
void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

GLbitfield AccessFor(MapType type) {
    switch (type) {
    case MapType_Read: return GL_MAP_READ_BIT;
    case MapType_Write: return GL_MAP_WRITE_BIT;
    case MapType_ReadWrite: return GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    default: return 0;
    }
}
}  // namespace

bool GLBuffer::create(DataFormat format, int elementSize, int elementCount) {
    if (elementSize < 0 || elementCount < 0 ||
        (elementSize > 0 && elementCount > std::numeric_limits<int>::max() / elementSize)) {
        MediaLog("%s,size:%d x %d out of range", "create", elementSize, elementCount);
        return false;
    }
    m_format = format;
    m_size = elementSize * elementCount;
    int bpc = BytesPerComponent(format);
    m_internalFormat = InternalFormatFor(format, elementSize / bpc, ChannelOrder_RGBA, nullptr);

    m_render->ensureContext();
    ClearErrors();
    if (m_name) glDeleteBuffers(1, &m_name);  // a second create replaces the storage
    glGenBuffers(1, &m_name);
    switch (m_usage) {
    case BufferUsage_ShaderResource:
        m_target = GL_TEXTURE_BUFFER;
        m_bindingQuery = GL_TEXTURE_BUFFER;
        if (m_internalFormat == GL_RGBA) m_internalFormat = GL_RGBA8;
        break;
    case BufferUsage_Index:
        m_target = GL_ELEMENT_ARRAY_BUFFER;
        m_bindingQuery = GL_ELEMENT_ARRAY_BUFFER_BINDING;
        break;
    default:
        m_target = GL_ARRAY_BUFFER;
        m_bindingQuery = GL_ARRAY_BUFFER_BINDING;
        break;
    }
    GLint previous = 0;
    glGetIntegerv(m_bindingQuery, &previous);
    glBindBuffer(m_target, m_name);
    glBufferData(m_target, m_size, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(m_target, GLuint(previous));
    return glGetError() == GL_NO_ERROR;
}

void* GLBuffer::map(MapType type, bool, int*) {
    if (!m_name || m_size == 0) return nullptr;
    ClearErrors();
    GLint previous = 0;
    glGetIntegerv(m_bindingQuery, &previous);
    glBindBuffer(m_target, m_name);
    void* ptr = glMapBufferRange(m_target, 0, m_size, AccessFor(type));
    if (!ptr) MediaLog("%s fail,err:%d", "map", int(glGetError()));
    glBindBuffer(m_target, GLuint(previous));
    return ptr;
}

void GLBuffer::unmap() {
    if (!m_name) return;
    GLint previous = 0;
    glGetIntegerv(m_bindingQuery, &previous);
    glBindBuffer(m_target, m_name);
    glUnmapBuffer(m_target);
    glBindBuffer(m_target, GLuint(previous));
}

void GLBuffer::bind(ShaderType, int slot) {
    switch (m_usage) {
    case BufferUsage_ShaderResource:
        m_render->addResourceBinding({GL_TEXTURE_BUFFER, m_name, int32_t(m_internalFormat), slot});
        break;
    case BufferUsage_StreamOutput:
        glBindBuffer(GL_ARRAY_BUFFER, m_name);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, GLuint(slot), m_name);
        break;
    case BufferUsage_Index:
        if (GLContext* c = GLContext::CurrentGLContext())
            c->indexBuffer = this;
        else
            MediaLog("%s,no context bound", "bind");
        break;
    }
}

void GLBuffer::unbind(ShaderType, int slot) {
    if (m_usage == BufferUsage_ShaderResource) {
        m_render->removeResourceBinding({0, 0, 0, slot});
    } else if (m_usage == BufferUsage_Index) {
        if (GLContext* c = GLContext::CurrentGLContext())
            c->indexBuffer = nullptr;
        else
            MediaLog("%s,no context bound", "unbind");
    }
}

void GLBuffer::release() {
    if (m_name) {
        if (GLContext* c = GLContext::CurrentGLContext()) {
            if (c->indexBuffer == this) c->indexBuffer = nullptr;  // no dangling index buffer
            glDeleteBuffers(1, &m_name);
        } else {
            MediaLog("%s,no gl context bound", "release");
        }
    }
    delete this;
}

void GLBuffer::copyFrom(IBuffer* sourceBuffer) {
    auto* source = static_cast<GLBuffer*>(sourceBuffer);
    if (!source || source->m_size != m_size) return;
    ClearErrors();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBindBuffer(GL_COPY_READ_BUFFER, source->m_name);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, m_size);
    if (GLenum err = glGetError(); err != GL_NO_ERROR) MediaLog("%s copy buffer fail,err:%d", "copyFrom", int(err));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
}

}  // namespace rs
