// The render-system interfaces a host calls by slot order: declaration order here is
// the vtable order, so operations are never reordered, inserted or removed.
#pragma once

#include "RSTypes.h"

namespace rs {

class ITexture {
public:
    virtual bool createFromFile(const wchar_t* path) = 0;
    virtual bool createFromSharedHandle(void* handle) = 0;  // handle: a ZQPixelBuffer*
    virtual bool create(const TextureCreationDesc& desc) = 0;
    virtual bool createFromNative(void* native, void* reserved) = 0;
    virtual void clear(int flags, uint32_t color, float depth, int stencil) = 0;
    virtual bool setAsRenderTarget() = 0;
    virtual void* map(MapType type, bool discard, int* pitch) = 0;
    virtual void unmap() = 0;
    virtual void bind(ShaderType stage, int slot) = 0;
    virtual void unbind(ShaderType stage, int slot) = 0;
    virtual uint32_t addref() = 0;
    virtual uint32_t release() = 0;
    virtual void copyFrom(ITexture* source, Rect* sourceRect, Rect* destRect) = 0;
    virtual void getDesc(TextureCreationDesc& desc) = 0;
    virtual void* sharedHandle() = 0;
    virtual void* getDC() = 0;
    virtual void releaseDC() = 0;
    virtual uint32_t native() = 0;
    virtual bool createDepthStencil() = 0;
    virtual uint32_t nativeDepthStencil() = 0;
    virtual uint32_t nativeFormat() = 0;
    virtual bool saveToFile(const wchar_t* path, ImageFormat format) = 0;
    virtual void bindEx(ShaderType stage, int slot, int plane) = 0;
    virtual ~ITexture() = default;
};

class IBuffer {
public:
    virtual bool create(DataFormat format, int elementSize, int elementCount) = 0;
    virtual void* map(MapType type, bool discard, int* pitch) = 0;
    virtual void unmap() = 0;
    virtual void bind(ShaderType stage, int slot) = 0;
    virtual void unbind(ShaderType stage, int slot) = 0;
    virtual void release() = 0;
    virtual void copyFrom(IBuffer* source) = 0;
    virtual BufferPool poolType() = 0;

protected:
    ~IBuffer() = default;  // ended through release, never deleted by a host
};

class ISampler {
public:
    virtual bool create(const SamplerState& state) = 0;
    virtual void release() = 0;
    virtual void bind(ShaderType stage, int slot) = 0;
    virtual void unbind(ShaderType stage, int slot) = 0;
    virtual void getState(SamplerState& state) = 0;
    virtual void updateBorderColor(uint32_t color) = 0;

protected:
    ~ISampler() = default;
};

class IShader {
public:
    virtual bool compile(const void* source, int length, const char* entry) = 0;
    virtual bool compileFromFile(const wchar_t* path, const char* entry, bool flag) = 0;
    virtual void setValue(const char* name, void* data, int size) = 0;
    virtual void apply() = 0;
    virtual void release() = 0;
    virtual ShaderType getType() = 0;
    virtual void setMatrix(const char* name, void* data, bool transpose) = 0;
    virtual void disable() = 0;
    virtual const char* errorMessage() = 0;
    virtual int getResourceBindingPoint(const char* name, int* out) = 0;
    virtual void setMatrixAutoTranspose(const char* name, void* data, bool transpose) = 0;
    virtual void setSubroutine(const char* a, const char* b, const char* c) = 0;
    virtual void shareConstantFrom(const char* name, IShader* other) = 0;
    virtual bool saveByteCodeToFile(const wchar_t* path) = 0;
    virtual bool loadFromByteCode(const wchar_t* path) = 0;
    virtual bool loadByteCodeFrameMemory(void* data, int size) = 0;

protected:
    ~IShader() = default;
};

class IPixelShader : public IShader {
public:
    virtual int textureSlot(const char* name) = 0;

protected:
    ~IPixelShader() = default;
};

class IGeometryShader : public IShader {
public:
    virtual bool setOutputsAtVertexStage(const char** names, int count) = 0;
    virtual bool setOutputsAtGeometryStage(const char** names, int count) = 0;

protected:
    ~IGeometryShader() = default;
};

class IVertexShader : public IShader {
public:
    virtual void setVertexNum(int count) = 0;
    virtual bool updateVertex(void* data, int size, int* out) = 0;
    virtual void updateVertexByName(const char* name, void* data, int elementSize, int first, int end) = 0;
    virtual void setVertexElementSize(const char* name, int size) = 0;
    virtual void setInstanceNum(int count) = 0;
    virtual void addInstancingVariable(const char* name) = 0;
    virtual void updateInstancingDataByName(const char* name, void* data, int a, int b, int c) = 0;

protected:
    ~IVertexShader() = default;
};

class IRenderSystem {
public:
    // view: a ViewDescriptor* (RSViewDescriptor.h)
    virtual bool initialize(void* view, const RenderSystemCreationParam* param,
                            const RenderSystemCallbacks* callbacks) = 0;        // 0
    virtual bool initFromDevice(void* device) = 0;
    virtual bool checkDeviceSupport(void* view) = 0;
    virtual bool destroy() = 0;
    virtual int32_t getType() = 0;
    virtual bool resize(int width, int height) = 0;                             // 5
    virtual IBuffer* createBuffer(BufferUsage usage, BufferPool pool) = 0;
    virtual ITexture* createTexture() = 0;
    virtual ISampler* createSampler() = 0;
    virtual void* createQuery() = 0;
    virtual IShader* createShader(ShaderType type) = 0;                         // 10
    virtual void* getRenderDevice() = 0;
    virtual void setViewport(int width, int height) = 0;
    virtual void getViewport(int* width, int* height) = 0;
    virtual void captureState() = 0;
    virtual void restoreState() = 0;                                            // 15
    virtual void drawDirect(PrimitiveType primitive, const DrawVertexCommand* command) = 0;
    virtual void drawIndexed(PrimitiveType primitive, const DrawIndexCommand* command) = 0;
    virtual void dispatch(int x, int y, int z) = 0;
    virtual void enableStencilTest(bool enable) = 0;
    virtual void setStencilFunc(ComparisonFunc func, uint8_t mask, uint8_t ref) = 0;   // 20
    virtual void setStencilOp(StencilOp fail, StencilOp depthFail, StencilOp pass) = 0;
    virtual void enableDepthTest(bool enable) = 0;
    virtual void setDepthFunc(ComparisonFunc func, bool writeDepth) = 0;
    virtual void enableAlphaBlend(bool enable) = 0;
    virtual void setBlendFunc(BlendTargetType target, BlendFactor src, BlendOp op, BlendFactor dst) = 0;  // 25
    virtual void setBlendWeight(uint32_t weight) = 0;
    virtual bool swapBuffers(uint32_t ignored) = 0;
    virtual void setClipRect(bool enable, Rect* rect) = 0;
    virtual ITexture* getBackBuffer(int ignored) = 0;
    virtual void* createMonitorSnapshot(int monitor) = 0;                       // 30
    virtual ITexture* getRenderTarget() = 0;
    virtual void setRasterizerState(CullMode cull, FillMode fill, bool flag) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void* getRenderSystemEx() = 0;                                      // 35
    virtual void setRenderTargets(int count, ITexture** targets, ITexture* depthStencil) = 0;
    virtual void getCreationParameter(RenderSystemCreationParam& param) = 0;
    virtual bool checkCapabilitySupport(CapabilityType type, void* data, int size) = 0;
    virtual int getTotalGraphicCards(GraphicAdaptor* adaptors, int count) = 0;
    virtual const RenderSystemFunctions* getFunctions() = 0;                    // 40
    virtual void release() = 0;
    virtual int poll() = 0;
    virtual ~IRenderSystem() = default;                                         // 43, 44
};

}  // namespace rs
