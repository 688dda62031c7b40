// Render-system life cycle, contexts, back buffer, presenting and saved states.
#include "Velkor.h"

#include "EglGLContext.h"
#include "GLBuffer.h"
#include "GLProgram.h"
#include "GLSampler.h"
#include "GLShader.h"
#include "GLStateTables.h"
#include "GLTexture.h"
#include "GLFormats.h"
#include "MediaLog.h"

namespace rs {

namespace {
Velkor* AsVelkor(IRenderSystem* r) { return static_cast<Velkor*>(r); }
}  // namespace

Velkor::Velkor() {
    m_functions.makeCurrentContext = [](IRenderSystem* r) {
        if (auto& c = AsVelkor(r)->m_context) c->makeCurrent();
    };
    m_functions.releaseCurrentContext = [](IRenderSystem* r) {
        if (auto& c = AsVelkor(r)->m_context) c->leaveCurrent();
    };
    m_functions.attachCurrentThread = [](IRenderSystem* r) { AsVelkor(r)->ensureContext(true, nullptr); };
    m_functions.flush = [](IRenderSystem*) { glFinish(); };
    m_context = CreateGLContext(this);
}

Velkor::~Velkor() {
    destroy();
    m_stateStack.clear();
    m_bindings.clear();
    deletePrograms();
    m_shaders.clear();
    m_handOvers.failAll();
    m_tasks.discardAll();
    m_context.reset();
}

bool Velkor::initializeImpl() {
    destroy();
    m_backBuffer = new GLTexture(this);
    if (!checkDeviceSupport(m_view)) return false;
    // On the host's context the host's framebuffer is drawn into: the back buffer (a view-sized picture,
    // and its depth) is only made when someone asks for it.
    m_backBufferDeferred = static_cast<const ViewDescriptor*>(m_view)->kind == ViewKind_HostContext;
    if (!m_backBufferDeferred && !initializeBackbuffer(m_flags)) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return true;
}

bool Velkor::ensureBackBuffer() {
    if (!m_backBuffer) return false;
    if (!m_backBufferDeferred) return true;
    m_backBufferDeferred = false;
    ensureContext();
    return initializeBackbuffer(m_flags);
}

bool Velkor::checkDeviceSupport(void* view) {
    bool ok = m_context->create(view);
    if (ok) m_context->VerticalSync(m_creation.verticalSync != 0);
    return ok;
}

bool Velkor::initializeBackbuffer(int32_t flags) {
    TextureCreationDesc desc{};
    desc.type = 1;
    const ColorType& c = m_creation.colorType;
    bool known = InternalFormatFor(c.dataFormat, c.channels, c.channelOrder, c.bitWidths) != 0;
    const ColorType& use = known ? c : ColorType_RGBA;
    desc.dataFormat = use.dataFormat;
    desc.channels = use.channels;
    desc.channelOrder = use.channelOrder;
    desc.bitWidths = const_cast<uint8_t*>(use.bitWidths);
    desc.bindFlags = BindFlag_RenderTarget;
    desc.width = m_width;
    desc.height = m_height;
    desc.sampleCount = m_creation.sampleCount;
    desc.sampleQuality = m_creation.sampleQuality;
    bool ok = m_backBuffer->create(desc);
    if (ok) m_backBuffer->setAsRenderTarget();
    if (ok && (flags & CreationFlag_DepthStencil)) m_backBuffer->createDepthStencil();
    return ok;
}

bool Velkor::destroy() {
    // Threads waiting on this render system must not hang on work that may never run.
    m_handOvers.failAll();
    deletePrograms();
    if (m_backBuffer) {
        m_backBuffer->release();
        m_backBuffer = nullptr;
    }
    if (m_context) m_context->destroy();
    return true;
}

bool Velkor::resize(int width, int height) {
    if (!m_backBuffer) return false;  // nothing to resize before a successful initialize
    m_backBuffer->resize(width, height);
    bool viewResized = m_context->resize(width, height);
    glViewport(0, 0, width, height);
    m_width = width;
    m_height = height;
    return viewResized;
}

IBuffer* Velkor::createBuffer(BufferUsage usage, BufferPool pool) { return new GLBuffer(this, usage, pool); }
ITexture* Velkor::createTexture() { return new GLTexture(this); }
ISampler* Velkor::createSampler() { return new GLSampler(); }

IShader* Velkor::createShader(ShaderType type) {
    switch (type) {
    case ShaderType_Vertex: return static_cast<IVertexShader*>(new GLVertexShader(this));
    case ShaderType_Pixel: return static_cast<IPixelShader*>(new GLPixelShader(this));
    case ShaderType_Geometry: return static_cast<IGeometryShader*>(new GLGeometryShader(this));
    case ShaderType_TessControl: return new GLTessControlShader(this);
    case ShaderType_TessEvaluation: return new GLTessEvaluationShader(this);
    default: return nullptr;
    }
}

void Velkor::setShader(IShader* shader) {
    if (shader) m_shaders[shader->getType()] = shader;
}

void Velkor::unsetShader(IShader* shader) {
    if (shader) m_shaders.erase(shader->getType());
}

void Velkor::onShaderReleased(IShader* shader) {
    for (auto it = m_shaders.begin(); it != m_shaders.end();)
        it = it->second == shader ? m_shaders.erase(it) : std::next(it);
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->second->uses(shader)) {
            delete it->second;
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

void Velkor::deletePrograms() {
    for (auto& [set, program] : m_programs) delete program;
    m_programs.clear();
}

GLProgram* Velkor::getProgram() {
    if (m_shaders.empty()) return nullptr;  // nothing to link
    auto it = m_programs.find(m_shaders);
    if (it != m_programs.end()) return it->second;
    std::vector<IShader*> ordered;
    for (auto& [stage, shader] : m_shaders) ordered.push_back(shader);
    auto* program = new GLProgram(this, std::move(ordered));
    m_programs.emplace(m_shaders, program);
    return program;
}

GLProgram* Velkor::applyStates() {
    GLProgram* program = getProgram();
    if (program) program->apply();
    applyRasterizerState();
    applyDepthStencilState();
    applyBlendState();
    return program;
}

void Velkor::applyRasterizerState() {
    switch (m_rasterizer.cullMode) {
    case Cull_None: glDisable(GL_CULL_FACE); break;
    case Cull_Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case Cull_Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    default: glEnable(GL_CULL_FACE); break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, m_rasterizer.fillMode == Fill_Wireframe ? GL_LINE : GL_FILL);
}

void Velkor::applyDepthStencilState() {
    const DepthStencilState& d = m_depthStencil;
    if (d.stencilEnable) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GLComparisonFunc(d.stencilFunc), d.stencilRef, 0xFF);
        glStencilOp(GLStencilOp(d.stencilFailOp), GLStencilOp(d.stencilDepthFailOp), GLStencilOp(d.stencilPassOp));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLComparisonFunc(d.depthFunc));
        glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Velkor::applyBlendState() {
    const BlendState& b = m_blend;
    if (!b.blendEnable) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GLBlendFactor(b.srcColor), GLBlendFactor(b.dstColor), GLBlendFactor(b.srcAlpha),
                        GLBlendFactor(b.dstAlpha));
    glBlendEquationSeparate(GLBlendOp(b.colorOp), GLBlendOp(b.alphaOp));
}

void Velkor::getViewport(int* width, int* height) {
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    if (width) *width = vp[2];
    if (height) *height = vp[3];
}

namespace {
GLenum DrawMode(PrimitiveType primitive, bool strips) {
    switch (primitive) {
    case PrimitiveType_TriangleList: return GL_TRIANGLES;
    case PrimitiveType_TriangleStrip: return strips ? GL_TRIANGLE_STRIP : GL_NONE;
    case PrimitiveType_PatchList: return GL_PATCHES;
    default: return GL_NONE;
    }
}
}  // namespace

void Velkor::drawDirect(PrimitiveType primitive, const DrawVertexCommand* command) {
    GLProgram* program = applyStates();
    GLenum mode = DrawMode(primitive, true);
    if (mode == GL_NONE || !command || !program) return;
    glDrawArrays(mode, command->firstVertex, command->vertexCount);
}

void Velkor::drawIndexed(PrimitiveType primitive, const DrawIndexCommand* command) {
    GLContext* context = GLContext::CurrentGLContext();
    if (!context) {
        MediaLog("%s no gl context bound", "drawIndexed");
        return;
    }
    GLBuffer* indices = context->indexBuffer;
    if (!indices) {
        MediaLog("%s no index buffer bound in current context", "drawIndexed");
        return;
    }
    GLProgram* program = applyStates();
    indices->bindIndexBuffer();
    GLenum type = indices->dataType() == DataFormat_UInt32   ? GL_UNSIGNED_INT
                  : indices->dataType() == DataFormat_UInt16 ? GL_UNSIGNED_SHORT
                                                             : GL_UNSIGNED_BYTE;
    GLenum mode = DrawMode(primitive, false);
    if (mode == GL_NONE || !command || !program) return;
    program->onBeforeRender(mode);
    glDrawElements(mode, command->indexCount, type, nullptr);
    program->onAfterRender(mode);
}

bool Velkor::swapBuffers(uint32_t) {
    if (!ensureBackBuffer()) return false;
    GLuint fbo = m_backBuffer->framebufferName();
    GLint target = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (m_flags & CreationFlag_FlipPresent)
        glBlitFramebuffer(0, 0, m_width, m_height, 0, m_height, m_width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    else
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    bool ok = m_context->swapBuffers();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
    return ok;
}

ITexture* Velkor::getBackBuffer(int) {
    ensureBackBuffer();
    return m_backBuffer;
}

void Velkor::setRenderTargets(int count, ITexture** targets, ITexture* depthStencil) {
    GLContext* context = GLContext::CurrentGLContext();
    if (!context) {
        MediaLog("%s no gl context bound", "setRenderTargets");
        return;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!context->framebuffer) glGenFramebuffers(1, &context->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context->framebuffer);
    std::vector<GLenum> drawBuffers;
    for (int i = 0; i < count; ++i) {
        auto* t = static_cast<GLTexture*>(targets[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, t->target(), t->native(), 0);
        drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + i);
    }
    if (depthStencil)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencil->nativeDepthStencil());
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        MediaLog("%s,glCheckFramebufferStatus fail,err:%d", "setRenderTargets", int(glGetError()));
    glDrawBuffers(count, drawBuffers.data());
}

void Velkor::captureState() {
    // The core profile has no attribute stack: the state is saved here alone.
    GLPipelineState s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.rasterizer = m_rasterizer;
    s.depthStencil = m_depthStencil;
    s.blend = m_blend;
    m_stateStack.push_back(s);
}

void Velkor::restoreStateImpl() {
    if (m_stateStack.empty()) return;
    GLPipelineState s = m_stateStack.back();
    m_stateStack.pop_back();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s.drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(s.readFramebuffer));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    m_rasterizer = s.rasterizer;
    m_depthStencil = s.depthStencil;
    m_blend = s.blend;
}

GLContext* Velkor::ensureContext(bool create, GLContext* context) {
    if (GLContext* current = GLContext::CurrentGLContext()) return current;
    if (!create) return nullptr;
    GLContext* base = context ? context : m_context.get();
    if (!base) return nullptr;
    GLContext* shared = base->createContextShareMe();
    if (shared) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return shared;
}

}  // namespace rs
