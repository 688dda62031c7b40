// Records and enumerations that cross the render-system border; layouts are fixed
// because hosts reach them by offset, so every record carries its size checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rs {

enum DataFormat : int32_t {
    DataFormat_Packed = -1,  // only with 10-10-10-2 bit widths
    DataFormat_SInt8 = 0,
    DataFormat_UInt8 = 1,
    DataFormat_SNorm8 = 2,
    DataFormat_UNorm8 = 3,
    DataFormat_SInt16 = 4,
    DataFormat_SNorm16 = 5,
    DataFormat_UInt16 = 6,
    DataFormat_UNorm16 = 7,
    DataFormat_SInt32 = 8,
    DataFormat_UInt32 = 9,
    DataFormat_Float16 = 10,
    DataFormat_Float32 = 11,
};

enum ChannelOrder : int32_t { ChannelOrder_Any = 0, ChannelOrder_RGBA = 1, ChannelOrder_BGRA = 2 };

enum ShaderType : int32_t {
    ShaderType_Vertex = 0,
    ShaderType_Pixel = 1,
    ShaderType_Geometry = 2,
    ShaderType_TessControl = 3,
    ShaderType_TessEvaluation = 4,
};

enum BufferUsage : int32_t { BufferUsage_ShaderResource = 0, BufferUsage_StreamOutput = 1, BufferUsage_Index = 2 };
enum BufferPool : int32_t { BufferPool_Default = 0 };  // stored and handed back, never interpreted

enum MapType : int32_t { MapType_Read = 0, MapType_Write = 1, MapType_ReadWrite = 2 };

enum PrimitiveType : int32_t { PrimitiveType_TriangleList = 3, PrimitiveType_TriangleStrip = 4, PrimitiveType_PatchList = 9 };

enum ComparisonFunc : int32_t {
    Comparison_Never = 1, Comparison_Less, Comparison_Equal, Comparison_LessEqual,
    Comparison_Greater, Comparison_NotEqual, Comparison_GreaterEqual, Comparison_Always,
};

enum StencilOp : int32_t {
    StencilOp_Keep = 1, StencilOp_Zero, StencilOp_Replace, StencilOp_IncrementClamp,
    StencilOp_DecrementClamp, StencilOp_Invert, StencilOp_IncrementWrap, StencilOp_DecrementWrap,
};

enum BlendFactor : int32_t {
    Blend_Zero = 1, Blend_One, Blend_SrcColor, Blend_InvSrcColor, Blend_SrcAlpha, Blend_InvSrcAlpha,
    Blend_DstAlpha, Blend_InvDstAlpha, Blend_DstColor, Blend_InvDstColor, Blend_SrcAlphaSaturate,
};

enum BlendOp : int32_t { BlendOp_Add = 1, BlendOp_Subtract, BlendOp_ReverseSubtract, BlendOp_Min, BlendOp_Max };
enum BlendTargetType : int32_t { BlendTarget_Color = 0, BlendTarget_Alpha = 1 };
enum CullMode : int32_t { Cull_None = 1, Cull_Front = 2, Cull_Back = 3 };
enum FillMode : int32_t { Fill_Wireframe = 2, Fill_Solid = 3 };
enum Face : int32_t { Face_Default = 0, Face_Flipped = 1 };
enum CapabilityType : int32_t { Capability_None = 0 };
enum ImageFormat : int32_t { ImageFormat_BMP = 0, ImageFormat_PNG = 3, ImageFormat_JPEG = 4 };

// Creation flags of the render system.
enum : int32_t {
    CreationFlag_DepthStencil = 0x1,
    CreationFlag_FlipUploads = 0x40,
    CreationFlag_FlipPresent = 0x80,
};

// Texture bind flags.
enum : uint32_t { BindFlag_RenderTarget = 0x2 };

// Handed through operations that ignore them: their fields are the host's business.
struct SamplerState;
struct ResizeBufferParams;
struct BufferDesc;
struct GraphicAdaptor;

struct Rect {
    int32_t x, y, width, height;
};

struct DrawVertexCommand {
    int32_t firstVertex;
    int32_t vertexCount;
};

struct DrawIndexCommand {
    int32_t reserved0;
    int32_t reserved1;
    int32_t indexCount;
};

struct ColorType {
    int32_t dataFormat;  // DataFormat
    int32_t channels;    // 1 to 4
    int32_t channelOrder;
    int32_t padding;
    const uint8_t* bitWidths;  // 4 channel widths of a packed format, or null
};

inline constexpr ColorType ColorType_RGBA{DataFormat_UNorm8, 4, ChannelOrder_RGBA, 0, nullptr};
inline constexpr ColorType ColorType_BGRA{DataFormat_UNorm8, 4, ChannelOrder_BGRA, 0, nullptr};
inline constexpr ColorType ColorType_RGBA_F{DataFormat_Float32, 4, ChannelOrder_Any, 0, nullptr};
inline constexpr ColorType ColorType_RGB_F{DataFormat_Float32, 3, ChannelOrder_Any, 0, nullptr};

struct RenderSystemCreationParam {
    int32_t width;
    int32_t height;
    int32_t flags;
    int32_t sampleCount;
    int32_t sampleQuality;
    int32_t reserved0;
    ColorType colorType;
    int32_t reserved1;
    int32_t verticalSync;
};

struct RenderSystemCallbacks {
    int32_t size;  // bytes the host filled in
    int32_t padding;
    void* user;
    void (*onRestoreState)(void* user);
    void* reserved;  // stored, never called
};

struct TextureCreationDesc {
    int32_t type;  // 1: 2D texture with storage; other values only reserve a name
    int32_t dataFormat;
    int32_t channels;
    int32_t channelOrder;
    int32_t reserved0;
    uint32_t bindFlags;
    int32_t width;
    int32_t height;
    int32_t reserved1[3];
    int32_t sampleCount;
    int32_t sampleQuality;
    int32_t padding;
    uint8_t* bitWidths;
};

class IRenderSystem;
class ITexture;
class IBuffer;

struct RenderSystemFunctions {
    int32_t size;  // always 160
    int32_t padding;
    bool (*swapBuffersEx)(IRenderSystem*, Rect*, uint32_t);
    bool (*resizeEx)(IRenderSystem*, const ResizeBufferParams&);
    void* (*getSwapChain)(IRenderSystem*);
    void (*releaseCurrentContext)(IRenderSystem*);
    void (*makeCurrentContext)(IRenderSystem*);
    void (*attachCurrentThread)(IRenderSystem*);
    void (*flush)(IRenderSystem*);
    void (*appendShaderSearchPath)(IRenderSystem*, const wchar_t* path);
    void (*setViewport)(IRenderSystem*, int x, int y, int width, int height);
    void (*setRenderTarget)(IRenderSystem*, ITexture*, int, int);
    void (*clearRenderTarget)(IRenderSystem*, ITexture*, int, int, uint32_t, float, int, int);
    void (*setFrontFace)(IRenderSystem*, Face);
    void (*setRenderTargetMask)(IRenderSystem*, uint8_t);
    void (*setDepthBias)(IRenderSystem*, uint32_t, float, float);
    void (*copyTextureSubResource)(IRenderSystem*, ITexture*, Rect*, int, ITexture*, Rect*, int);
    void (*createTextureWithNativeFormat)(IRenderSystem*, ITexture*, const TextureCreationDesc&, int);
    void (*loadTexture)(IRenderSystem*, ITexture*, const wchar_t*, ColorType, unsigned long);
    void (*enableAlphaToCoverage)(IRenderSystem*, bool);
    IBuffer* (*createBufferEx)(IRenderSystem*, const BufferDesc&, void*, int);
};

static_assert(sizeof(ColorType) == 24);
static_assert(sizeof(RenderSystemCreationParam) == 56);
static_assert(offsetof(RenderSystemCreationParam, colorType) == 24);
static_assert(offsetof(RenderSystemCreationParam, verticalSync) == 52);
static_assert(sizeof(RenderSystemCallbacks) == 32);
static_assert(sizeof(TextureCreationDesc) == 64);
static_assert(offsetof(TextureCreationDesc, sampleCount) == 44);
static_assert(offsetof(TextureCreationDesc, bitWidths) == 56);
static_assert(sizeof(RenderSystemFunctions) == 160);
static_assert(offsetof(RenderSystemFunctions, releaseCurrentContext) == 32);
static_assert(offsetof(RenderSystemFunctions, createBufferEx) == 152);

}  // namespace rs

