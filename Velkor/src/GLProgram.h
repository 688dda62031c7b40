// One linked program per combination of current shaders: linked and reflected once,
// then at every use it uploads vertex data, uniform blocks, uniforms and resources.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

#include "BufferItem.h"
#include "IRenderSystem.h"

namespace rs {

class Velkor;

struct GLVertexAttribute {
    std::string name;
    GLenum componentType = GL_FLOAT;
    GLint componentCount = 1;
    GLuint buffer = 0;
    GLint location = -1;
    int32_t byteSize = 0;  // one vertex's value
};

struct GLVertexAttributes {
    GLuint vertexArray = 0;
    int32_t vertexCount = 0;
    std::map<std::string, GLVertexAttribute> attributes;
};

struct GLBufferVariable {
    std::string name;
    int32_t byteSize = 0;
    int32_t offset = 0;
    GLuint uniformIndex = 0;
    int32_t arraySize = 0;
};

struct GLBufferBlock {
    std::string name;
    GLuint buffer = 0;
    int32_t dataSize = 0;
    int32_t bindingPoint = 0;
    std::map<std::string, GLBufferVariable> variables;
    std::vector<uint8_t> data;  // the CPU copy, uploaded in one mapped write
};

struct GLUniform {
    std::string name;
    GLenum type = 0;
    GLint arraySize = 0;
    GLint location = -1;
};

// Tightly packed bytes of one value of an OpenGL type; 0 for samplers and other opaque types.
int32_t GLTypeSize(GLenum type);

class GLProgram {
public:
    GLProgram(Velkor* render, std::vector<IShader*> shaders);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    void apply();
    void onBeforeRender(uint32_t mode);
    void onAfterRender(uint32_t mode);

    BufferItem* getBufferItem(const std::string& name) const;
    std::string getBindingResourceName(int bindingPoint) const;
    void setVertexNum(int count);
    void updateVertexByName(const std::string& name, const void* data, int size, int elementSize);

    GLuint name() const { return m_program; }
    const std::vector<IShader*>& shaders() const { return m_shaders; }
    bool uses(IShader* shader) const;
    const GLVertexAttributes& vertexAttributes() const { return m_attributes; }
    const std::vector<GLBufferBlock>& uniformBlocks() const { return m_uniformBlocks; }

private:
    void _initProgram();
    void _parseInputs();
    void _parseUniforms();
    void _parseUniformBlocks();
    void _updateVertexBuffer();
    void _createVertexBuffers();
    void _deleteVertexBuffers();
    void _updateUniformBlockBuffer();
    void _updateUniforms();
    void _bindResouces();

    Velkor* m_render;
    GLuint m_program = 0;
    std::vector<IShader*> m_shaders;
    GLVertexAttributes m_attributes;
    std::vector<GLBufferBlock> m_uniformBlocks;
    std::vector<GLBufferBlock> m_storageBlocks;  // shader-storage blocks are not reflected
    std::vector<GLUniform> m_uniforms;
    std::vector<GLuint> m_bufferTextures;  // one per texture unit that showed a buffer
};

}  // namespace rs
