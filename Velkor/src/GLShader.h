// Shader objects of every pipeline stage: compiled from the host's GLSL, holding the
// values the host sets by name and the binding points they hand out for resources.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "BufferItem.h"
#include "IRenderSystem.h"

namespace rs {

class Velkor;
class GLProgram;

// The part every vertex shader shares: the instancing-variable names.
class VertexShaderBase : public IVertexShader {
public:
    void addInstancingVariable(const char* name) override;
    const std::list<std::string>& instancingVariables() const { return m_instancingVariables; }

protected:
    ~VertexShaderBase() = default;
    std::list<std::string> m_instancingVariables;
};

class GLShader {
public:
    explicit GLShader(Velkor* render) : m_render(render) {}
    virtual ~GLShader();

    virtual void onApplyInProgram(GLProgram*) {}
    virtual void onWillLinkedInProgram(GLProgram* program);
    virtual void onBeforeDrawInProgram(GLProgram*, uint32_t mode) {}
    virtual void onAfterDrawInProgram(GLProgram*, uint32_t mode) {}
    virtual const char* typeName() = 0;

    BufferItem* getValue(const std::string& name) const;
    bool getResoureNameFromBinding(int bindingPoint, std::string& name) const;
    GLuint shaderName() const { return m_shader; }

    // The shader behind an interface pointer of this library, or null for a foreign one.
    static GLShader* From(IShader* shader);

    static std::atomic<int32_t> m_resourceCounter;

protected:
    bool compileAs(GLenum type, const void* source);
    void storeValue(const char* name, const void* data, int size);
    int bindingPointFor(const char* name);
    void makeCurrent(IShader* self);
    void makeNotCurrent(IShader* self);
    // Shader object, values and maps; also tells the render system the shader is gone.
    void releaseObjects(IShader* self);

    Velkor* m_render;
    std::string m_error;
    GLuint m_shader = 0;
    std::map<std::string, BufferItem*> m_values;
    std::map<std::string, int32_t> m_resources;
};

template <class Interface>
class GLShaderBase : public GLShader, public Interface {
public:
    explicit GLShaderBase(Velkor* render) : GLShader(render) {}

    bool compile(const void* source, int, const char*) override { return compileAs(glShaderType(), source); }
    bool compileFromFile(const wchar_t*, const char*, bool) override { return false; }
    void setValue(const char* name, void* data, int size) override { storeValue(name, data, size); }
    void apply() override { makeCurrent(this); }
    void release() override {
        releaseObjects(this);
        delete this;
    }
    void setMatrix(const char* name, void* data, bool) override { storeValue(name, data, 64); }
    void disable() override { makeNotCurrent(this); }
    const char* errorMessage() override { return m_error.c_str(); }
    int getResourceBindingPoint(const char* name, int*) override { return bindingPointFor(name); }
    void setMatrixAutoTranspose(const char* name, void* data, bool) override { storeValue(name, data, 64); }
    void setSubroutine(const char*, const char*, const char*) override {}
    void shareConstantFrom(const char*, IShader*) override {}
    bool saveByteCodeToFile(const wchar_t*) override { return false; }
    bool loadFromByteCode(const wchar_t*) override { return true; }
    bool loadByteCodeFrameMemory(void*, int) override { return false; }

    virtual uint32_t glShaderType() = 0;
};

class GLVertexShader final : public GLShaderBase<VertexShaderBase> {
public:
    using GLShaderBase::GLShaderBase;

    ShaderType getType() override { return ShaderType_Vertex; }
    const char* typeName() override { return "VertexShader"; }
    uint32_t glShaderType() override { return GL_VERTEX_SHADER; }

    void setVertexNum(int count) override { m_vertexCount = count; }
    bool updateVertex(void*, int, int*) override { return false; }
    void updateVertexByName(const char* name, void* data, int elementSize, int first, int end) override;
    void setVertexElementSize(const char*, int) override {}
    void setInstanceNum(int) override {}
    void updateInstancingDataByName(const char*, void*, int, int, int) override {}

    int vertexCount() const { return m_vertexCount; }

private:
    int32_t m_vertexCount = 0;
};

class GLPixelShader final : public GLShaderBase<IPixelShader> {
public:
    using GLShaderBase::GLShaderBase;

    ShaderType getType() override { return ShaderType_Pixel; }
    const char* typeName() override { return "FragmentShader"; }
    uint32_t glShaderType() override { return GL_FRAGMENT_SHADER; }
    int textureSlot(const char*) override { return -1; }

private:
    std::map<std::string, int32_t> m_textureSlots;  // kept for the layout; nothing fills it
};

class GLGeometryShader final : public GLShaderBase<IGeometryShader> {
public:
    using GLShaderBase::GLShaderBase;

    ShaderType getType() override { return ShaderType_Geometry; }
    const char* typeName() override { return "GeometryShader"; }
    // Outputs captured at the vertex stage make this a vertex shader that is never attached.
    uint32_t glShaderType() override { return m_outputsAtVertexStage ? GL_VERTEX_SHADER : GL_GEOMETRY_SHADER; }

    bool setOutputsAtVertexStage(const char** names, int count) override;
    bool setOutputsAtGeometryStage(const char** names, int count) override;

    void onWillLinkedInProgram(GLProgram* program) override;
    void onBeforeDrawInProgram(GLProgram* program, uint32_t mode) override;
    void onAfterDrawInProgram(GLProgram* program, uint32_t mode) override;

private:
    void appendOutputs(const char** names, int count);

    std::vector<std::string> m_outputs;
    bool m_outputsAtVertexStage = false;
};

class GLTessControlShader final : public GLShaderBase<IShader> {
public:
    using GLShaderBase::GLShaderBase;

    ShaderType getType() override { return ShaderType_TessControl; }
    const char* typeName() override { return "TessControlShader"; }
    uint32_t glShaderType() override { return GL_TESS_CONTROL_SHADER; }
    void onApplyInProgram(GLProgram* program) override;
};

class GLTessEvaluationShader final : public GLShaderBase<IShader> {
public:
    using GLShaderBase::GLShaderBase;

    ShaderType getType() override { return ShaderType_TessEvaluation; }
    const char* typeName() override { return "TessEvaShader"; }
    uint32_t glShaderType() override { return GL_TESS_EVALUATION_SHADER; }
};

}  // namespace rs
