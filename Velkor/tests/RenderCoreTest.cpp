// The render-system core: states reaching OpenGL at draws, blending in the pixels,
// direct and indexed draws, saved and restored states, render targets, and the
// presented picture with and without the upside-down flag.
#include <functional>

#include "VelkorDraw.h"

using namespace velkortest;

namespace {

const char* kFillPixelSource = R"(#version 150 core
uniform vec4 fill;
out vec4 color;
void main() { color = fill; }
)";

GLint Integer(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

struct Scene {
    RenderSystemHolder r;
    rs::IShader* vertex = nullptr;
    rs::IShader* pixel = nullptr;

    bool make(int flags = 0, rs::ViewKind kind = rs::ViewKind_OffscreenSurfaceless, int size = 32) {
        if (!r.make(flags, kind, size, size)) return false;
        vertex = Compile(r.rs, rs::ShaderType_Vertex, kQuadVertexSource);
        pixel = Compile(r.rs, rs::ShaderType_Pixel, kFillPixelSource);
        if (!vertex || !pixel) return false;
        SetQuad(vertex);
        vertex->apply();
        pixel->apply();
        return true;
    }
    void fill(float r8, float g8, float b8, float a8) {
        float c[4] = {r8, g8, b8, a8};
        pixel->setValue("fill", c, sizeof c);
    }
    ~Scene() {
        if (vertex) vertex->release();
        if (pixel) pixel->release();
    }
};

struct StateCase {
    const char* name;
    std::function<void(rs::IRenderSystem*)> set;
    std::function<void()> check;
};

}  // namespace

TEST(RenderCore, StatesReachOpenGLOnlyAtTheNextDraw) {
    const StateCase cases[] = {
        {"fresh defaults", [](rs::IRenderSystem*) {},
         [] {
             EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
             EXPECT_FALSE(glIsEnabled(GL_BLEND));
             EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
             EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
             EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
             EXPECT_EQ(Integer(GL_POLYGON_MODE), GL_FILL);
         }},
        {"alpha blending",
         [](rs::IRenderSystem* r) {
             r->setBlendFunc(rs::BlendTarget_Color, rs::Blend_SrcAlpha, rs::BlendOp_Add, rs::Blend_InvSrcAlpha);
             r->enableAlphaBlend(true);
         },
         [] {
             EXPECT_TRUE(glIsEnabled(GL_BLEND));
             EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
             EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
             EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_ONE);
             EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ZERO);
             EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
             EXPECT_EQ(Integer(GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD);
         }},
        {"alpha channel of the blend and values outside the tables",
         [](rs::IRenderSystem* r) {
             r->setBlendFunc(rs::BlendTarget_Alpha, rs::Blend_DstColor, rs::BlendOp_Max, rs::Blend_SrcAlphaSaturate);
             r->setBlendFunc(rs::BlendTarget_Color, rs::BlendFactor(99), rs::BlendOp(99), rs::BlendFactor(0));
             r->enableAlphaBlend(true);
             r->enableDepthTest(true);
             r->setDepthFunc(rs::ComparisonFunc(42), true);
         },
         [] {
             EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_ZERO);
             EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ZERO);
             EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
             EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_DST_COLOR);
             EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_SRC_ALPHA_SATURATE);
             EXPECT_EQ(Integer(GL_BLEND_EQUATION_ALPHA), GL_MAX);
             EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
         }},
        {"depth test without writes",
         [](rs::IRenderSystem* r) {
             r->enableDepthTest(true);
             r->setDepthFunc(rs::Comparison_Greater, false);
         },
         [] {
             EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
             EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_GREATER);
             EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_FALSE);
         }},
        {"stencil test",
         [](rs::IRenderSystem* r) {
             r->enableStencilTest(true);
             r->setStencilFunc(rs::Comparison_Equal, 0x0F, 5);
             r->setStencilOp(rs::StencilOp_Replace, rs::StencilOp_IncrementWrap, rs::StencilOp(77));
         },
         [] {
             EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
             EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
             EXPECT_EQ(Integer(GL_STENCIL_REF), 5);
             EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 0xFF);  // the stored mask is not applied
             EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_REPLACE);
             EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
             EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_KEEP);
         }},
        {"front faces culled, wireframe",
         [](rs::IRenderSystem* r) { r->setRasterizerState(rs::Cull_Front, rs::Fill_Wireframe, true); },
         [] {
             EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
             EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
             EXPECT_EQ(Integer(GL_POLYGON_MODE), GL_LINE);
         }},
        {"back faces culled",
         [](rs::IRenderSystem* r) { r->setRasterizerState(rs::Cull_Back, rs::FillMode(0), false); },
         [] {
             EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
             EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
             EXPECT_EQ(Integer(GL_POLYGON_MODE), GL_FILL);
         }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        ASSERT_TRUE(s.make(rs::CreationFlag_DepthStencil));
        s.fill(1, 0, 0, 1);
        c.set(s.r.rs);
        DrawQuad(s.r.rs);
        c.check();
    }
}

TEST(RenderCore, BlendingMixesSourceOverTheBackBuffer) {
    Scene s;
    ASSERT_TRUE(s.make());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    s.r.rs->setBlendFunc(rs::BlendTarget_Color, rs::Blend_SrcAlpha, rs::BlendOp_Add, rs::Blend_InvSrcAlpha);
    s.r.rs->enableAlphaBlend(true);
    s.fill(1, 0, 0, 0.5f);
    DrawQuad(s.r.rs);
    Rgba c = BackBuffer::read(s.r.rs).at(5, 5);
    EXPECT_TRUE(Near(c, Rgba{128, 0, 128, 128})) << c;  // alpha: one x source + zero x destination
}

TEST(RenderCore, DirectAndIndexedDrawsByPrimitive) {
    Scene s;
    ASSERT_TRUE(s.make());
    LogSink log;
    auto cleared = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    };

    rs::DrawIndexCommand six{0, 0, 6};
    cleared();
    s.r.rs->drawIndexed(rs::PrimitiveType_TriangleList, &six);
    EXPECT_TRUE(log.contains("drawIndexed no index buffer bound in current context"));
    EXPECT_EQ(BackBuffer::read(s.r.rs).at(16, 16), (Rgba{0, 0, 0, 0}));

    rs::IBuffer* indices = s.r.rs->createBuffer(rs::BufferUsage_Index, rs::BufferPool_Default);
    ASSERT_TRUE(indices->create(rs::DataFormat_UInt16, 2, 6));
    auto* p = static_cast<uint16_t*>(indices->map(rs::MapType_Write, true, nullptr));
    ASSERT_NE(p, nullptr);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    memcpy(p, quad, sizeof quad);
    indices->unmap();
    indices->bind(rs::ShaderType_Vertex, 0);

    struct Case {
        const char* name;
        bool indexed;
        rs::PrimitiveType primitive;
        bool draws;
    };
    const Case cases[] = {
        {"indexed triangles", true, rs::PrimitiveType_TriangleList, true},
        {"indexed strip is refused", true, rs::PrimitiveType_TriangleStrip, false},
        {"direct strip", false, rs::PrimitiveType_TriangleStrip, true},
        {"direct unknown primitive", false, rs::PrimitiveType(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleared();
        s.fill(0, 1, 0, 1);
        // Blending turned on proves the states were applied even when nothing is drawn.
        s.r.rs->enableAlphaBlend(true);
        if (c.indexed) {
            s.r.rs->drawIndexed(c.primitive, &six);
        } else {
            rs::DrawVertexCommand four{0, 4};
            s.r.rs->drawDirect(c.primitive, &four);
        }
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        s.r.rs->enableAlphaBlend(false);
        BackBuffer out = BackBuffer::read(s.r.rs);
        Rgba expect = c.draws ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 0};
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 16}})
            EXPECT_EQ(out.at(x, y), expect) << x << "," << y;
    }
    indices->unbind(rs::ShaderType_Vertex, 0);
    indices->release();
}

TEST(RenderCore, RestoreBringsBackTheCapturedStatesAndCallsBackOnce) {
    Module& m = Module::get();
    rs::IRenderSystem* r = m.create();
    rs::ViewDescriptor view = OffscreenView();
    auto params = Params(32, 32, 0);
    int calls = 0;
    rs::RenderSystemCallbacks callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.user = &calls;
    callbacks.onRestoreState = [](void* user) { ++*static_cast<int*>(user); };
    ASSERT_TRUE(r->initialize(&view, &params, &callbacks));
    {
        rs::IShader* vertex = Compile(r, rs::ShaderType_Vertex, kQuadVertexSource);
        rs::IShader* pixel = Compile(r, rs::ShaderType_Pixel, kFillPixelSource);
        SetQuad(vertex);
        vertex->apply();
        pixel->apply();

        // An empty stack changes nothing but still calls back.
        r->restoreState();
        EXPECT_EQ(calls, 1);

        r->enableDepthTest(true);
        r->setDepthFunc(rs::Comparison_LessEqual, true);
        r->setViewport(20, 10);
        GLint drawBefore = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
        r->captureState();

        r->enableDepthTest(false);
        r->enableAlphaBlend(true);
        r->setRasterizerState(rs::Cull_Back, rs::Fill_Wireframe, false);
        r->setViewport(5, 5);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        DrawQuad(r);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));

        r->restoreState();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), drawBefore);
        GLint vp[4] = {};
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], 20);
        EXPECT_EQ(vp[3], 10);
        DrawQuad(r);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(Integer(GL_POLYGON_MODE), GL_FILL);
        vertex->release();
        pixel->release();
    }
    r->release();
}

TEST(RenderCore, RenderTargetsAboveTheCountStayAttachedButAreNotDrawn) {
    Scene s;
    ASSERT_TRUE(s.make());
    const char* two = R"(#version 150 core
#extension GL_ARB_explicit_attrib_location : require
uniform vec4 fill;
layout(location = 0) out vec4 first;
layout(location = 1) out vec4 second;
void main() { first = fill; second = fill.bgra; }
)";
    rs::IShader* pixel = Compile(s.r.rs, rs::ShaderType_Pixel, two);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();
    auto target = [&] {
        rs::ITexture* t = s.r.rs->createTexture();
        rs::TextureCreationDesc d{};
        d.type = 1;
        d.dataFormat = rs::DataFormat_UNorm8;
        d.channels = 4;
        d.channelOrder = rs::ChannelOrder_RGBA;
        d.bindFlags = rs::BindFlag_RenderTarget;
        d.width = 32;
        d.height = 32;
        d.sampleCount = 1;
        EXPECT_TRUE(t->create(d));
        return t;
    };
    rs::ITexture* targets[2] = {target(), target()};
    auto pixelOf = [](rs::ITexture* t) {
        auto bytes = ReadTexture(GL_TEXTURE_2D, t->native(), GL_RGBA, GL_UNSIGNED_BYTE, 32 * 32 * 4);
        return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
    };

    s.r.rs->setRenderTargets(2, targets, nullptr);
    float red[4] = {1, 0, 0, 1};
    pixel->setValue("fill", red, sizeof red);
    DrawQuad(s.r.rs);
    EXPECT_EQ(pixelOf(targets[0]), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(targets[1]), (Rgba{0, 0, 255, 255}));

    s.r.rs->setRenderTargets(1, targets, nullptr);
    float green[4] = {0, 1, 0, 1};
    pixel->setValue("fill", green, sizeof green);
    DrawQuad(s.r.rs);
    EXPECT_EQ(pixelOf(targets[0]), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelOf(targets[1]), (Rgba{0, 0, 255, 255}));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), targets[1]->native());
    EXPECT_EQ(Integer(GL_DRAW_BUFFER1), GL_NONE);
    targets[0]->release();
    targets[1]->release();
    pixel->release();
}

TEST(RenderCore, PresentingCopiesTheBackBufferUprightOrUpsideDown) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "upside down" : "upright");
        Scene s;
        ASSERT_TRUE(s.make(flipped ? rs::CreationFlag_FlipPresent : 0, rs::ViewKind_OffscreenPbuffer, 16));
        const char* halves = R"(#version 150 core
out vec4 color;
void main() { color = gl_FragCoord.y < 8.0 ? vec4(0, 0, 1, 1) : vec4(1, 0, 0, 1); }
)";
        rs::IShader* pixel = Compile(s.r.rs, rs::ShaderType_Pixel, halves);
        ASSERT_NE(pixel, nullptr);
        pixel->apply();
        DrawQuad(s.r.rs);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // the view's own framebuffer
        EXPECT_TRUE(s.r.rs->swapBuffers(0));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), 0);
        uint8_t bottom[4] = {}, top[4] = {};
        glReadPixels(2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
        glReadPixels(2, 14, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
        Rgba blue{0, 0, 255, 255}, red{255, 0, 0, 255};
        Rgba b{bottom[0], bottom[1], bottom[2], bottom[3]}, t{top[0], top[1], top[2], top[3]};
        EXPECT_EQ(b, flipped ? red : blue);
        EXPECT_EQ(t, flipped ? blue : red);
        // Drawing goes on into the back buffer, which is unchanged by presenting.
        EXPECT_EQ(BackBuffer::read(s.r.rs).at(2, 1), blue);
        pixel->release();
    }
}
