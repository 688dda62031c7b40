// Compiling, values by name, binding points, and the stage hooks a program calls.
#include "GLShader.h"

#include <cctype>
#include <cstring>

#include "GLContext.h"
#include "GLProgram.h"
#include "MediaLog.h"
#include "Velkor.h"

namespace rs {

std::atomic<int32_t> GLShader::m_resourceCounter{0};

void VertexShaderBase::addInstancingVariable(const char* name) {
    if (!name) return;
    std::string text(name, strnlen(name, 253));
    size_t digits = 0;
    while (digits < text.size() && !isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    bool hasNumber = digits < text.size();
    m_instancingVariables.push_back(hasNumber ? text : text.substr(0, digits) + "0");
}

GLShader::~GLShader() {
    for (auto& [name, item] : m_values) delete item;
}

GLShader* GLShader::From(IShader* shader) { return shader ? dynamic_cast<GLShader*>(shader) : nullptr; }

bool GLShader::compileAs(GLenum type, const void* source) {
    if (m_shader) {  // a second compile replaces the first object
        glDeleteShader(m_shader);
        m_shader = 0;
    }
    if (!source) return false;
    m_shader = glCreateShader(type);
    if (!m_shader) return false;
    const GLchar* text = static_cast<const GLchar*>(source);
    glShaderSource(m_shader, 1, &text, nullptr);
    glCompileShader(m_shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(m_shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetShaderiv(m_shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        std::string log(size_t(length), '\0');
        glGetShaderInfoLog(m_shader, length, nullptr, log.data());
        log.resize(strlen(log.c_str()));
        m_error = log;
        MediaLog("%s,fail:%s", "compile", m_error.c_str());
    }
    glDeleteShader(m_shader);
    m_shader = 0;
    return false;
}

void GLShader::storeValue(const char* name, const void* data, int size) {
    if (!name) return;
    BufferItem*& item = m_values[name];
    if (!item) item = new BufferItem();
    item->update(data, size);
}

BufferItem* GLShader::getValue(const std::string& name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second;
}

int GLShader::bindingPointFor(const char* name) {
    if (!name || !*name) return -1;
    auto it = m_resources.find(name);
    if (it != m_resources.end()) return it->second;
    int32_t point = m_resourceCounter.fetch_add(1);
    m_resources.emplace(name, point);
    return point;
}

bool GLShader::getResoureNameFromBinding(int bindingPoint, std::string& name) const {
    if (bindingPoint < 0) return false;
    for (const auto& [n, point] : m_resources)
        if (point == bindingPoint) {
            name = n;
            return true;
        }
    return false;
}

void GLShader::makeCurrent(IShader* self) { m_render->setShader(self); }
void GLShader::makeNotCurrent(IShader* self) { m_render->unsetShader(self); }

void GLShader::onWillLinkedInProgram(GLProgram* program) {
    if (m_shader) glAttachShader(program->name(), m_shader);
}

void GLShader::releaseObjects(IShader* self) {
    // A later shader may get this address: no current set or cached program may keep it.
    m_render->onShaderReleased(self);
    if (m_shader) {
        if (GLContext::CurrentGLContext())
            glDeleteShader(m_shader);
        else
            MediaLog("%s,no gl context bound", "release");
        m_shader = 0;
    }
    for (auto& [name, item] : m_values) delete item;
    m_values.clear();
    m_resources.clear();
}

void GLVertexShader::updateVertexByName(const char* name, void* data, int elementSize, int first, int end) {
    storeValue(name, data, elementSize * (end - first));
}

void GLGeometryShader::appendOutputs(const char** names, int count) {
    for (int i = 0; names && i < count; ++i)
        if (names[i]) m_outputs.emplace_back(names[i]);
}

bool GLGeometryShader::setOutputsAtVertexStage(const char** names, int count) {
    m_outputsAtVertexStage = true;
    appendOutputs(names, count);
    return true;
}

bool GLGeometryShader::setOutputsAtGeometryStage(const char** names, int count) {
    m_outputsAtVertexStage = false;
    appendOutputs(names, count);
    return true;
}

void GLGeometryShader::onWillLinkedInProgram(GLProgram* program) {
    if (!m_outputsAtVertexStage) GLShader::onWillLinkedInProgram(program);
    if (m_outputs.empty()) return;
    std::vector<const GLchar*> names;
    for (const auto& n : m_outputs) names.push_back(n.c_str());
    while (glGetError() != GL_NO_ERROR) {
    }
    glTransformFeedbackVaryings(program->name(), GLsizei(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    if (glGetError() != GL_NO_ERROR) MediaLog("%s glTransformFeedbackVaryings fail", "onWillLinkedInProgram");
}

void GLGeometryShader::onBeforeDrawInProgram(GLProgram* program, uint32_t mode) {
    if (m_outputs.empty()) return;
    GLint primitive = GLint(mode);
    if (!m_outputsAtVertexStage) glGetProgramiv(program->name(), GL_GEOMETRY_OUTPUT_TYPE, &primitive);
    if (primitive == GL_LINE_STRIP) primitive = GL_LINES;
    if (primitive == GL_TRIANGLE_STRIP) primitive = GL_TRIANGLES;
    glBeginTransformFeedback(GLenum(primitive));
}

void GLGeometryShader::onAfterDrawInProgram(GLProgram*, uint32_t) {
    if (!m_outputs.empty()) glEndTransformFeedback();
}

void GLTessControlShader::onApplyInProgram(GLProgram* program) {
    GLint vertices = 0;
    glGetProgramiv(program->name(), GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
    if (vertices > 0) glPatchParameteri(GL_PATCH_VERTICES, vertices);
}

}  // namespace rs
