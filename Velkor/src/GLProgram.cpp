// Program link, reflection and the per-draw uploads of vertex data, uniform blocks,
// uniforms and resource bindings.
#include "GLProgram.h"

#include <algorithm>
#include <cstring>

#include "GLShader.h"
#include "MediaLog.h"
#include "Velkor.h"

namespace rs {

namespace {

void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Scalar type and component count of an attribute type; false for anything else.
bool ScalarOf(GLenum type, GLenum& scalar, GLint& count) {
    switch (type) {
    case GL_INT: scalar = GL_INT; count = 1; return true;
    case GL_INT_VEC2: scalar = GL_INT; count = 2; return true;
    case GL_INT_VEC3: scalar = GL_INT; count = 3; return true;
    case GL_INT_VEC4: scalar = GL_INT; count = 4; return true;
    case GL_UNSIGNED_INT: scalar = GL_UNSIGNED_INT; count = 1; return true;
    case GL_UNSIGNED_INT_VEC2: scalar = GL_UNSIGNED_INT; count = 2; return true;
    case GL_UNSIGNED_INT_VEC3: scalar = GL_UNSIGNED_INT; count = 3; return true;
    case GL_UNSIGNED_INT_VEC4: scalar = GL_UNSIGNED_INT; count = 4; return true;
    case GL_FLOAT: scalar = GL_FLOAT; count = 1; return true;
    case GL_FLOAT_VEC2: scalar = GL_FLOAT; count = 2; return true;
    case GL_FLOAT_VEC3: scalar = GL_FLOAT; count = 3; return true;
    case GL_FLOAT_VEC4: scalar = GL_FLOAT; count = 4; return true;
    case GL_DOUBLE: scalar = GL_DOUBLE; count = 1; return true;
    case GL_DOUBLE_VEC2: scalar = GL_DOUBLE; count = 2; return true;
    case GL_DOUBLE_VEC3: scalar = GL_DOUBLE; count = 3; return true;
    case GL_DOUBLE_VEC4: scalar = GL_DOUBLE; count = 4; return true;
    default: return false;
    }
}

}  // namespace

int32_t GLTypeSize(GLenum type) {
    switch (type) {
    case GL_FLOAT: case GL_INT: case GL_UNSIGNED_INT: case GL_BOOL: return 4;
    case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_UNSIGNED_INT_VEC2: case GL_BOOL_VEC2: return 8;
    case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_UNSIGNED_INT_VEC3: case GL_BOOL_VEC3: return 12;
    case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_UNSIGNED_INT_VEC4: case GL_BOOL_VEC4: return 16;
    case GL_FLOAT_MAT2: return 16;
    case GL_FLOAT_MAT3: return 36;
    case GL_FLOAT_MAT4: return 64;
    case GL_FLOAT_MAT2x3: case GL_FLOAT_MAT3x2: return 24;
    case GL_FLOAT_MAT2x4: case GL_FLOAT_MAT4x2: return 32;
    case GL_FLOAT_MAT3x4: case GL_FLOAT_MAT4x3: return 48;
    case GL_DOUBLE: return 8;
    case GL_DOUBLE_VEC2: return 16;
    case GL_DOUBLE_VEC3: return 24;
    case GL_DOUBLE_VEC4: return 32;
    case GL_DOUBLE_MAT2: return 32;
    case GL_DOUBLE_MAT3: return 72;
    case GL_DOUBLE_MAT4: return 128;
    case GL_DOUBLE_MAT2x3: case GL_DOUBLE_MAT3x2: return 48;
    case GL_DOUBLE_MAT2x4: case GL_DOUBLE_MAT4x2: return 64;
    case GL_DOUBLE_MAT3x4: case GL_DOUBLE_MAT4x3: return 96;
    default: return 0;
    }
}

GLProgram::GLProgram(Velkor* render, std::vector<IShader*> shaders) : m_render(render), m_shaders(std::move(shaders)) {}

GLProgram::~GLProgram() {
    for (auto& block : m_uniformBlocks)
        if (block.buffer) glDeleteBuffers(1, &block.buffer);
    _deleteVertexBuffers();
    if (!m_bufferTextures.empty()) glDeleteTextures(GLsizei(m_bufferTextures.size()), m_bufferTextures.data());
    if (m_program) glDeleteProgram(m_program);
}

bool GLProgram::uses(IShader* shader) const {
    return std::find(m_shaders.begin(), m_shaders.end(), shader) != m_shaders.end();
}

void GLProgram::apply() {
    if (!m_program) _initProgram();
    glUseProgram(m_program);
    for (IShader* s : m_shaders)
        if (GLShader* g = GLShader::From(s)) g->onApplyInProgram(this);
    _updateVertexBuffer();
    // Core profile draws need a vertex array even when no attribute is fed.
    glBindVertexArray(m_attributes.vertexArray);
    _updateUniformBlockBuffer();
    _updateUniforms();
    _bindResouces();
}

void GLProgram::onBeforeRender(uint32_t mode) {
    for (IShader* s : m_shaders)
        if (GLShader* g = GLShader::From(s)) g->onBeforeDrawInProgram(this, mode);
}

void GLProgram::onAfterRender(uint32_t mode) {
    for (IShader* s : m_shaders)
        if (GLShader* g = GLShader::From(s)) g->onAfterDrawInProgram(this, mode);
}

BufferItem* GLProgram::getBufferItem(const std::string& name) const {
    for (IShader* s : m_shaders)
        if (GLShader* g = GLShader::From(s))
            if (BufferItem* item = g->getValue(name)) return item;
    return nullptr;
}

std::string GLProgram::getBindingResourceName(int bindingPoint) const {
    std::string name;
    for (IShader* s : m_shaders)
        if (GLShader* g = GLShader::From(s))
            if (g->getResoureNameFromBinding(bindingPoint, name)) return name;
    return {};
}

void GLProgram::_initProgram() {
    m_program = glCreateProgram();
    std::string text = "Program:" + std::to_string(m_program) + ",created by ";
    for (IShader* s : m_shaders) {
        GLShader* g = GLShader::From(s);
        if (!g) continue;
        text += std::string(g->typeName()) + ":" + std::to_string(g->shaderName()) + " ";
        g->onWillLinkedInProgram(this);
    }
    MediaLog("%s,%s", "_initProgram", text.c_str());
    glLinkProgram(m_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
        if (length > 1) {
            std::string log(size_t(length), '\0');
            glGetProgramInfoLog(m_program, length, nullptr, log.data());
            log.resize(strlen(log.c_str()));
            MediaLog("%s,fail:%s", "_initProgram", log.c_str());
        }
    }
    glUseProgram(m_program);
    _parseInputs();
    _parseUniforms();
    _parseUniformBlocks();
    _createVertexBuffers();
}

void GLProgram::_parseInputs() {
    GLint count = 0;
    glGetProgramiv(m_program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[255] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(m_program, GLuint(i), sizeof name - 1, nullptr, &size, &type, name);
        GLVertexAttribute a;
        a.name = name;
        a.location = glGetAttribLocation(m_program, name);
        if (!ScalarOf(type, a.componentType, a.componentCount)) {
            a.componentType = type;
            a.componentCount = size;
        }
        a.byteSize = GLTypeSize(type) * size;
        m_attributes.attributes[a.name] = a;
    }
}

void GLProgram::_parseUniforms() {
    GLint count = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[255] = {};
        GLUniform u;
        glGetActiveUniform(m_program, GLuint(i), sizeof name - 1, nullptr, &u.arraySize, &u.type, name);
        u.name = name;
        u.location = glGetUniformLocation(m_program, name);
        m_uniforms.push_back(u);
    }
}

void GLProgram::_parseUniformBlocks() {
    GLint count = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    for (GLint b = 0; b < count; ++b) {
        GLBufferBlock block;
        char name[1024] = {};
        glGetActiveUniformBlockName(m_program, GLuint(b), sizeof name - 1, nullptr, name);
        block.name = name;
        GLint dataSize = 0, binding = 0, members = 0;
        glGetActiveUniformBlockiv(m_program, GLuint(b), GL_UNIFORM_BLOCK_DATA_SIZE, &dataSize);
        glGetActiveUniformBlockiv(m_program, GLuint(b), GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(m_program, GLuint(b), GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &members);
        block.dataSize = dataSize;
        block.bindingPoint = binding;
        std::vector<GLint> indices(size_t(std::max(members, 0)));
        if (members > 0)
            glGetActiveUniformBlockiv(m_program, GLuint(b), GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data());

        glGenBuffers(1, &block.buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
        glBufferData(GL_UNIFORM_BUFFER, dataSize, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        block.data.assign(size_t(std::max(dataSize, 0)), 0);

        for (GLint index : indices) {
            GLuint u = GLuint(index);
            char member[1024] = {};
            glGetActiveUniformName(m_program, u, sizeof member - 1, nullptr, member);
            GLint offset = 0, stride = 0, type = 0, size = 0;
            glGetActiveUniformsiv(m_program, 1, &u, GL_UNIFORM_OFFSET, &offset);
            glGetActiveUniformsiv(m_program, 1, &u, GL_UNIFORM_ARRAY_STRIDE, &stride);
            glGetActiveUniformsiv(m_program, 1, &u, GL_UNIFORM_TYPE, &type);
            glGetActiveUniformsiv(m_program, 1, &u, GL_UNIFORM_SIZE, &size);
            GLBufferVariable v;
            v.name = std::string(member).substr(0, std::string(member).find('['));
            v.offset = offset;
            v.uniformIndex = u;
            v.arraySize = size;
            v.byteSize = (stride > 0 ? stride : GLTypeSize(GLenum(type))) * size;
            block.variables[v.name] = v;
        }
        m_uniformBlocks.push_back(std::move(block));
    }
}

void GLProgram::_createVertexBuffers() {
    glGenVertexArrays(1, &m_attributes.vertexArray);
    glBindVertexArray(m_attributes.vertexArray);
    for (auto& [name, a] : m_attributes.attributes) {
        if (a.location < 0) continue;  // built-in inputs such as gl_VertexID have no location
        glGenBuffers(1, &a.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(a.byteSize) * std::max(m_attributes.vertexCount, 0), nullptr,
                     GL_DYNAMIC_DRAW);
        if (a.componentType == GL_DOUBLE)
            glVertexAttribLPointer(GLuint(a.location), a.componentCount, GL_DOUBLE, 0, nullptr);
        else if (a.componentType == GL_INT || a.componentType == GL_UNSIGNED_INT)
            glVertexAttribIPointer(GLuint(a.location), a.componentCount, a.componentType, 0, nullptr);
        else
            glVertexAttribPointer(GLuint(a.location), a.componentCount, a.componentType, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(GLuint(a.location));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void GLProgram::_deleteVertexBuffers() {
    for (auto& [name, a] : m_attributes.attributes)
        if (a.buffer) {
            glDeleteBuffers(1, &a.buffer);
            a.buffer = 0;
        }
    if (m_attributes.vertexArray) {
        glDeleteVertexArrays(1, &m_attributes.vertexArray);
        m_attributes.vertexArray = 0;
    }
}

void GLProgram::setVertexNum(int count) {
    if (count == m_attributes.vertexCount) return;
    m_attributes.vertexCount = count;
    _deleteVertexBuffers();
    _createVertexBuffers();
}

void GLProgram::_updateVertexBuffer() {
    GLVertexShader* vertex = nullptr;
    for (IShader* s : m_shaders)
        if (s && s->getType() == ShaderType_Vertex) {
            vertex = dynamic_cast<GLVertexShader*>(s);
            break;
        }
    if (!vertex) return;
    setVertexNum(vertex->vertexCount());
    glBindVertexArray(m_attributes.vertexArray);
    if (m_attributes.vertexCount <= 0) return;  // no vertices: nothing to divide the data among
    for (auto& [name, a] : m_attributes.attributes) {
        BufferItem* value = vertex->getValue(name);
        if (!value) continue;
        updateVertexByName(name, value->data(), value->size(), value->size() / m_attributes.vertexCount);
    }
}

void GLProgram::updateVertexByName(const std::string& name, const void* data, int size, int elementSize) {
    if (!data || size <= 0 || elementSize <= 0) return;
    auto it = m_attributes.attributes.find(name);
    if (it == m_attributes.attributes.end()) return;
    GLVertexAttribute& a = it->second;
    GLsizeiptr capacity = GLsizeiptr(a.byteSize) * m_attributes.vertexCount;
    if (!a.buffer || capacity <= 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
    // Rewriting every byte lets the driver hand out fresh memory instead of waiting for the last draw.
    bool whole = elementSize == a.byteSize && GLsizeiptr(size) >= capacity;
    GLbitfield access = GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : 0);
    auto* out = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, capacity, access));
    if (out) {
        auto* in = static_cast<const uint8_t*>(data);
        if (elementSize == a.byteSize) {
            memcpy(out, in, size_t(std::min<GLsizeiptr>(size, capacity)));
        } else {
            int count = size / elementSize;
            for (int i = 0; i < count && GLsizeiptr(i + 1) * a.byteSize <= capacity; ++i) {
                int available = size - i * elementSize;
                memcpy(out + size_t(i) * a.byteSize, in + size_t(i) * elementSize,
                       size_t(std::min(a.byteSize, available)));
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLProgram::_updateUniformBlockBuffer() {
    for (auto& block : m_uniformBlocks) {
        for (auto& [name, v] : block.variables) {
            BufferItem* value = getBufferItem(name);
            if (!value) continue;
            int32_t room = std::min(v.byteSize, block.dataSize - v.offset);
            int32_t bytes = std::min(value->size(), room);
            if (bytes > 0 && v.offset >= 0) memcpy(block.data.data() + v.offset, value->data(), size_t(bytes));
        }
        if (block.dataSize <= 0) continue;
        glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
        if (void* p = glMapBufferRange(GL_UNIFORM_BUFFER, 0, block.dataSize, GL_MAP_WRITE_BIT)) {
            memcpy(p, block.data.data(), block.data.size());
        }
        glUnmapBuffer(GL_UNIFORM_BUFFER);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(block.bindingPoint), block.buffer);
    }
}

void GLProgram::_updateUniforms() {
    for (const GLUniform& u : m_uniforms) {
        if (u.location < 0) continue;
        BufferItem* value = getBufferItem(u.name);
        if (!value) continue;
        const void* d = value->data();
        int size = value->size();
        // Never read past what the host stored: an array gets as many elements as it gave.
        auto elements = [&](int bytesEach) { return std::min<GLsizei>(u.arraySize, size / bytesEach); };
        auto f = static_cast<const GLfloat*>(d);
        auto i = static_cast<const GLint*>(d);
        switch (u.type) {
        case GL_FLOAT: if (GLsizei n = elements(4)) glUniform1fv(u.location, n, f); break;
        case GL_FLOAT_VEC2: if (GLsizei n = elements(8)) glUniform2fv(u.location, n, f); break;
        case GL_FLOAT_VEC3: if (GLsizei n = elements(12)) glUniform3fv(u.location, n, f); break;
        case GL_FLOAT_VEC4: if (GLsizei n = elements(16)) glUniform4fv(u.location, n, f); break;
        case GL_INT: if (GLsizei n = elements(4)) glUniform1iv(u.location, n, i); break;
        case GL_INT_VEC2: if (GLsizei n = elements(8)) glUniform2iv(u.location, n, i); break;
        case GL_INT_VEC3: if (GLsizei n = elements(12)) glUniform3iv(u.location, n, i); break;
        case GL_INT_VEC4: if (GLsizei n = elements(16)) glUniform4iv(u.location, n, i); break;
        case GL_BOOL: case GL_BOOL_VEC2: case GL_BOOL_VEC3: case GL_BOOL_VEC4: {
            int components = u.type == GL_BOOL ? 1 : u.type == GL_BOOL_VEC2 ? 2 : u.type == GL_BOOL_VEC3 ? 3 : 4;
            GLsizei n = elements(components);
            if (n == 0) break;
            std::vector<GLint> ints(size_t(n) * components);
            auto bytes = static_cast<const uint8_t*>(d);
            for (size_t k = 0; k < ints.size(); ++k) ints[k] = bytes[k] ? 1 : 0;
            if (components == 1) glUniform1iv(u.location, n, ints.data());
            else if (components == 2) glUniform2iv(u.location, n, ints.data());
            else if (components == 3) glUniform3iv(u.location, n, ints.data());
            else glUniform4iv(u.location, n, ints.data());
            break;
        }
        case GL_FLOAT_MAT4: if (GLsizei n = elements(64)) glUniformMatrix4fv(u.location, n, GL_FALSE, f); break;
        default: break;
        }
    }
}

void GLProgram::_bindResouces() {
    GLint unit = 0;
    for (const auto& [point, binding] : m_render->resourceBindings()) {
        std::string name = getBindingResourceName(point);
        if (name.empty()) continue;
        GLint location = glGetUniformLocation(m_program, name.c_str());
        if (location < 0) continue;
        ClearErrors();
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        if (GLenum(binding.target) == GL_TEXTURE_BUFFER) {
            if (m_bufferTextures.size() <= size_t(unit)) m_bufferTextures.resize(size_t(unit) + 1, 0);
            GLuint& texture = m_bufferTextures[size_t(unit)];
            if (!texture) glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_BUFFER, texture);
            glTexBuffer(GL_TEXTURE_BUFFER, GLenum(binding.internalFormat), binding.name);
        } else {
            glBindTexture(GLenum(binding.target), binding.name);
        }
        glUniform1i(location, unit);
        if (GLenum err = glGetError(); err != GL_NO_ERROR) MediaLog("%s fail, err:%d", "_bindResouces", int(err));
        ++unit;
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace rs
