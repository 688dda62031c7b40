// Generic part of a render system: the stored states and creation records, the
// extended-function table and the task queue. States are plain data; they reach
// OpenGL only when a draw applies them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "IRenderSystem.h"
#include "TaskQueue.h"

namespace rs {

struct DepthStencilState {
    bool depthEnable = false;
    int32_t depthFunc = Comparison_Less;
    bool depthWrite = true;
    bool stencilEnable = false;
    int32_t stencilFunc = Comparison_Always;
    uint8_t stencilMask = 255;
    uint8_t stencilRef = 0;
    int32_t stencilFailOp = StencilOp_Keep;
    int32_t stencilDepthFailOp = StencilOp_Keep;
    int32_t stencilPassOp = StencilOp_Keep;
};

struct BlendState {
    bool blendEnable = false;
    int32_t srcColor = Blend_SrcAlpha;
    int32_t colorOp = BlendOp_Add;
    int32_t dstColor = Blend_InvSrcAlpha;
    int32_t srcAlpha = Blend_One;
    int32_t alphaOp = BlendOp_Add;
    int32_t dstAlpha = Blend_Zero;
    uint32_t blendWeight = 0xFFFFFFFF;
    uint8_t writeMask = 0xF;
    bool alphaToCoverage = false;
};

struct RasterizerState {
    int32_t fillMode = Fill_Solid;
    int32_t cullMode = Cull_None;
    bool flag = false;
    bool frontFace = false;
    uint32_t depthBias = 0;
    float depthBiasA = 0;
    float depthBiasB = 0;
};

template <class Interface>
class RenderSystemBase : public Interface {
public:
    RenderSystemBase() {
        m_functions.size = sizeof(RenderSystemFunctions);
        m_functions.swapBuffersEx = [](IRenderSystem* r, Rect* rect, uint32_t f) { return self(r)->swapBuffersExImpl(rect, f); };
        m_functions.resizeEx = [](IRenderSystem* r, const ResizeBufferParams& p) { return self(r)->resizeExImpl(p); };
        m_functions.getSwapChain = [](IRenderSystem* r) { return self(r)->getSwapchain(); };
        m_functions.appendShaderSearchPath = [](IRenderSystem* r, const wchar_t* path) {
            if (path) self(r)->m_shaderSearchPaths.emplace_back(path);
        };
        m_functions.setViewport = [](IRenderSystem* r, int x, int y, int w, int h) { self(r)->setViewport2(x, y, w, h); };
        m_functions.setRenderTarget = [](IRenderSystem* r, ITexture* t, int a, int b) { self(r)->setRenderTargetInSlice(t, a, b); };
        m_functions.clearRenderTarget = [](IRenderSystem* r, ITexture* t, int a, int b, uint32_t c, float d, int e, int f) {
            self(r)->clearRenderTargetFunc(t, a, b, c, d, e, f);
        };
        m_functions.setFrontFace = [](IRenderSystem* r, Face face) { self(r)->setFrontFace(face); };
        m_functions.setRenderTargetMask = [](IRenderSystem* r, uint8_t m) { self(r)->setRenderTargetMask(m); };
        m_functions.setDepthBias = [](IRenderSystem* r, uint32_t a, float b, float c) { self(r)->setDepthBias(a, b, c); };
        m_functions.copyTextureSubResource = [](IRenderSystem* r, ITexture* d, Rect* dr, int a, ITexture* s, Rect* sr, int b) {
            self(r)->copyTextureSubResource(d, dr, a, s, sr, b);
        };
        m_functions.createTextureWithNativeFormat = [](IRenderSystem* r, ITexture* t, const TextureCreationDesc& d, int f) {
            self(r)->createTextureWithNativeFormat(t, d, f);
        };
        m_functions.loadTexture = [](IRenderSystem* r, ITexture* t, const wchar_t* p, ColorType c, unsigned long f) {
            self(r)->loadTexture(t, p, c, f);
        };
        m_functions.enableAlphaToCoverage = [](IRenderSystem* r, bool b) { self(r)->m_blend.alphaToCoverage = b; };
        m_functions.createBufferEx = [](IRenderSystem* r, const BufferDesc& d, void* p, int n) { return self(r)->createBufferEx(d, p, n); };
    }

    bool initialize(void* view, const RenderSystemCreationParam* param, const RenderSystemCallbacks* callbacks) override {
        m_view = view;
        if (param) {
            m_width = param->width;
            m_height = param->height;
            m_flags = param->flags;
            memcpy(&m_creation, param, sizeof m_creation);
        }
        // Only whole 8-byte fields are taken from a shorter record: never half a pointer.
        if (callbacks && callbacks->size > 0) {
            size_t bytes = std::min<size_t>(size_t(callbacks->size), sizeof m_callbacks) / 8 * 8;
            memcpy(&m_callbacks, callbacks, bytes);
        }
        return initializeImpl();
    }

    void restoreState() override {
        restoreStateImpl();
        if (m_callbacks.onRestoreState) m_callbacks.onRestoreState(m_callbacks.user);
    }

    void enableStencilTest(bool b) override { m_depthStencil.stencilEnable = b; }
    void setStencilFunc(ComparisonFunc f, uint8_t mask, uint8_t ref) override {
        m_depthStencil.stencilFunc = f;
        m_depthStencil.stencilMask = mask;
        m_depthStencil.stencilRef = ref;
    }
    void setStencilOp(StencilOp fail, StencilOp depthFail, StencilOp pass) override {
        m_depthStencil.stencilFailOp = fail;
        m_depthStencil.stencilDepthFailOp = depthFail;
        m_depthStencil.stencilPassOp = pass;
    }
    void enableDepthTest(bool b) override { m_depthStencil.depthEnable = b; }
    void setDepthFunc(ComparisonFunc f, bool write) override {
        m_depthStencil.depthFunc = f;
        m_depthStencil.depthWrite = write;
    }
    void enableAlphaBlend(bool b) override { m_blend.blendEnable = b; }
    void setBlendFunc(BlendTargetType target, BlendFactor src, BlendOp op, BlendFactor dst) override {
        if (target == BlendTarget_Color) {
            m_blend.srcColor = src;
            m_blend.colorOp = op;
            m_blend.dstColor = dst;
        } else {
            m_blend.srcAlpha = src;
            m_blend.alphaOp = op;
            m_blend.dstAlpha = dst;
        }
    }
    void setBlendWeight(uint32_t w) override { m_blend.blendWeight = w; }
    void setRasterizerState(CullMode cull, FillMode fill, bool flag) override {
        m_rasterizer.cullMode = cull;
        m_rasterizer.fillMode = fill;
        m_rasterizer.flag = flag;
    }
    void* getRenderSystemEx() override { return nullptr; }
    void getCreationParameter(RenderSystemCreationParam& param) override { memcpy(&param, &m_creation, sizeof param); }
    const RenderSystemFunctions* getFunctions() override { return &m_functions; }
    void release() override {
        this->destroy();
        delete this;
    }
    int poll() override { return m_tasks.procAllTask(); }

    // Implementation slots, reached through the function table.
    virtual bool initializeImpl() = 0;
    virtual void restoreStateImpl() {}
    virtual bool swapBuffersExImpl(Rect*, uint32_t) { return false; }
    virtual bool resizeExImpl(const ResizeBufferParams&) { return false; }
    virtual void* getSwapchain() { return nullptr; }
    virtual void setViewport2(int x, int y, int width, int height) {}
    virtual void setRenderTargetInSlice(ITexture*, int, int) {}
    virtual void clearRenderTargetFunc(ITexture*, int, int, uint32_t, float, int, int) {}
    virtual void setFrontFace(Face face) { m_rasterizer.frontFace = face == Face_Flipped; }
    virtual void setRenderTargetMask(uint8_t mask) { m_blend.writeMask = mask & 0xF; }
    virtual void setDepthBias(uint32_t bias, float a, float b) {
        m_rasterizer.depthBias = bias;
        m_rasterizer.depthBiasA = a;
        m_rasterizer.depthBiasB = b;
    }
    virtual void copyTextureSubResource(ITexture*, Rect*, int, ITexture*, Rect*, int) {}
    virtual void createTextureWithNativeFormat(ITexture*, const TextureCreationDesc&, int) {}
    virtual void loadTexture(ITexture*, const wchar_t*, ColorType, unsigned long) {}
    virtual IBuffer* createBufferEx(const BufferDesc&, void*, int) { return nullptr; }

    int flags() const { return m_flags; }
    DuvovArevov::TaskQueue& tasks() { return m_tasks; }

protected:
    static RenderSystemBase* self(IRenderSystem* r) { return static_cast<RenderSystemBase*>(r); }

    void* m_view = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_flags = 0;
    RenderSystemCallbacks m_callbacks{};
    DepthStencilState m_depthStencil;
    BlendState m_blend;
    RasterizerState m_rasterizer;
    RenderSystemCreationParam m_creation{};
    RenderSystemFunctions m_functions{};
    DuvovArevov::TaskQueue m_tasks;
    std::vector<std::wstring> m_shaderSearchPaths;
};

}  // namespace rs
