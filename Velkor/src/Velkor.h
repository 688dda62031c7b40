// The OpenGL render system: owns the main context and the back buffer, keeps
// resource bindings by binding point, and gives threads contexts that share objects.
#pragma once

#include <epoxy/gl.h>

#include <list>
#include <map>
#include <memory>

#include "GLContext.h"
#include "HandOver.h"
#include "RenderSystemBase.h"

namespace rs {

class GLTexture;
class GLProgram;

// The current shaders, one per stage in stage order; also the program cache's key.
using ShaderSet = std::map<ShaderType, IShader*>;

struct GLResourceBinding {
    int32_t target;
    uint32_t name;
    int32_t internalFormat;  // 0 for textures
    int32_t bindingPoint;
};

struct GLPipelineState {
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    GLint viewport[4] = {};
    RasterizerState rasterizer;
    DepthStencilState depthStencil;
    BlendState blend;
};

class Velkor final : public RenderSystemBase<IRenderSystem> {
public:
    Velkor();
    ~Velkor() override;

    bool initFromDevice(void*) override { return false; }
    bool checkDeviceSupport(void* view) override;
    bool destroy() override;
    int32_t getType() override { return 7; }
    bool resize(int width, int height) override;
    IBuffer* createBuffer(BufferUsage usage, BufferPool pool) override;
    ITexture* createTexture() override;
    ISampler* createSampler() override;
    void* createQuery() override { return nullptr; }
    IShader* createShader(ShaderType type) override;
    void* getRenderDevice() override { return nullptr; }
    void setViewport(int width, int height) override { glViewport(0, 0, width, height); }
    void getViewport(int* width, int* height) override;
    void captureState() override;
    void drawDirect(PrimitiveType primitive, const DrawVertexCommand* command) override;
    void drawIndexed(PrimitiveType primitive, const DrawIndexCommand* command) override;
    void dispatch(int, int, int) override {}
    bool swapBuffers(uint32_t ignored) override;
    void setClipRect(bool, Rect*) override {}
    ITexture* getBackBuffer(int) override;
    void* createMonitorSnapshot(int) override { return nullptr; }
    ITexture* getRenderTarget() override { return nullptr; }
    void beginScene() override {}
    void endScene() override {}
    void setRenderTargets(int count, ITexture** targets, ITexture* depthStencil) override;
    bool checkCapabilitySupport(CapabilityType, void*, int) override { return false; }
    int getTotalGraphicCards(GraphicAdaptor*, int) override { return 0; }

    bool initializeImpl() override;
    void restoreStateImpl() override;
    void setViewport2(int x, int y, int width, int height) override { glViewport(x, y, width, height); }
    virtual bool swapBuffersExImpl(Rect*) { return false; }

    // A context current on the calling thread: the one it has, or a new shared one.
    GLContext* ensureContext(bool create = true, GLContext* context = nullptr);

    void addResourceBinding(const GLResourceBinding& binding) { m_bindings[binding.bindingPoint] = binding; }
    void removeResourceBinding(const GLResourceBinding& binding) { m_bindings.erase(binding.bindingPoint); }
    const std::map<int32_t, GLResourceBinding>& resourceBindings() const { return m_bindings; }

    HandOverHub& handOvers() { return m_handOvers; }

    void setShader(IShader* shader);
    void unsetShader(IShader* shader);
    // A released shader leaves the current set, and the programs built with it go.
    void onShaderReleased(IShader* shader);
    GLProgram* getProgram();
    GLProgram* applyStates();

private:
    bool initializeBackbuffer(int32_t flags);
    // Makes the deferred back buffer at its first use; false when there is none.
    bool ensureBackBuffer();
    void applyRasterizerState();
    void applyDepthStencilState();
    void applyBlendState();
    void deletePrograms();

    std::shared_ptr<GLContext> m_context;
    ShaderSet m_shaders;
    std::map<ShaderSet, GLProgram*> m_programs;
    std::map<int32_t, GLResourceBinding> m_bindings;
    std::list<GLPipelineState> m_stateStack;
    GLTexture* m_backBuffer = nullptr;
    bool m_backBufferDeferred = false;
    HandOverHub m_handOvers;
};

}  // namespace rs
