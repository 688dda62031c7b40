// Shaders and programs through the module's interface: compile failures, binding
// points, values reaching uniforms, uniform blocks and vertex data, texture units,
// and the program cache, checked in the pixels drawn and in OpenGL's own state.
#include <cmath>

#include "VelkorDraw.h"
#include "ZQPixelBuffer.h"

using namespace velkortest;

namespace {

const char* kFillPixelSource = R"(#version 150 core
uniform vec4 fill;
out vec4 color;
void main() { color = fill; }
)";

GLuint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return GLuint(p);
}

// Bytes of the buffer bound to a uniform-buffer binding point.
std::vector<uint8_t> UniformBufferAt(GLuint point, size_t bytes) {
    GLint buffer = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, point, &buffer);
    std::vector<uint8_t> out(bytes);
    if (!buffer) return {};
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(buffer));
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(bytes), out.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return out;
}

// Bytes of the vertex buffer feeding an attribute of the current program's vertex array.
std::vector<uint8_t> AttributeBuffer(const char* name, size_t bytes) {
    GLint location = glGetAttribLocation(CurrentProgram(), name);
    if (location < 0) return {};
    GLint buffer = 0;
    glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<uint8_t> out(std::min<size_t>(bytes, size_t(size)));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size()), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

struct Drawing : ::testing::Test {
    RenderSystemHolder r;
    rs::IShader* vertex = nullptr;

    void SetUp() override {
        ASSERT_TRUE(r.make(0, rs::ViewKind_OffscreenSurfaceless, 32, 32));
        vertex = Compile(r.rs, rs::ShaderType_Vertex, kQuadVertexSource);
        ASSERT_NE(vertex, nullptr);
        SetQuad(vertex);
        vertex->apply();
    }
    void TearDown() override {
        if (vertex) vertex->release();
    }
};

}  // namespace

TEST(Shaders, EveryStageIsMadeAndOnlyThose) {
    RenderSystemHolder r;
    ASSERT_TRUE(r.make());
    for (int stage = 0; stage <= 4; ++stage) {
        rs::IShader* s = r.rs->createShader(rs::ShaderType(stage));
        ASSERT_NE(s, nullptr) << stage;
        EXPECT_EQ(s->getType(), stage);
        s->release();
    }
    EXPECT_EQ(r.rs->createShader(rs::ShaderType(-1)), nullptr);
    EXPECT_EQ(r.rs->createShader(rs::ShaderType(5)), nullptr);
}

TEST(Shaders, ACompileErrorAnswersFalseAndKeepsTheLog) {
    RenderSystemHolder r;
    ASSERT_TRUE(r.make());
    LogSink log;
    rs::IShader* s = r.rs->createShader(rs::ShaderType_Pixel);
    const char* broken = "#version 150 core\nout vec4 color;\nvoid main() { color = undefinedThing; }\n";
    EXPECT_FALSE(s->compile(broken, int(strlen(broken)), "main"));
    std::string message = s->errorMessage();
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(log.contains("compile,fail:" + message)) << message;
    // A later good source compiles on the same shader.
    EXPECT_TRUE(s->compile(kFillPixelSource, 0, nullptr));
    s->release();
}

TEST(Shaders, BindingPointsAreUniqueAcrossShadersAndStablePerShader) {
    RenderSystemHolder r;
    ASSERT_TRUE(r.make());
    rs::IShader* a = r.rs->createShader(rs::ShaderType_Pixel);
    rs::IShader* b = r.rs->createShader(rs::ShaderType_Vertex);
    int pa = a->getResourceBindingPoint("tex", nullptr);
    int pb = b->getResourceBindingPoint("tex", nullptr);
    EXPECT_GE(pa, 0);
    EXPECT_GE(pb, 0);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(a->getResourceBindingPoint("tex", nullptr), pa);
    EXPECT_NE(a->getResourceBindingPoint("other", nullptr), pa);
    EXPECT_EQ(a->getResourceBindingPoint("", nullptr), -1);
    EXPECT_EQ(a->getResourceBindingPoint(nullptr, nullptr), -1);
    EXPECT_EQ(static_cast<rs::IPixelShader*>(a)->textureSlot("tex"), -1);
    a->release();
    b->release();
}

TEST_F(Drawing, AValueOnAnyShaderOfTheProgramReachesTheUniformFirstStageWinning) {
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, kFillPixelSource);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();
    float onVertex[4] = {1, 0, 0, 1};
    vertex->setValue("fill", onVertex, sizeof onVertex);
    DrawQuad(r.rs);
    EXPECT_EQ(BackBuffer::read(r.rs).at(16, 16), (Rgba{255, 0, 0, 255}));

    // The pixel shader's own value loses to the vertex shader's, which comes first.
    float onPixel[4] = {0, 1, 0, 1};
    pixel->setValue("fill", onPixel, sizeof onPixel);
    DrawQuad(r.rs);
    EXPECT_EQ(BackBuffer::read(r.rs).at(16, 16), (Rgba{255, 0, 0, 255}));
    pixel->release();
}

TEST_F(Drawing, UniformBlockMembersAreFilledByNameWithinTheirSize) {
    const char* source = R"(#version 150 core
layout(std140) uniform Params {
    vec4 tint;
    float weights[4];
    vec4 tail;
};
out vec4 color;
void main() { color = vec4(weights[0], weights[1], weights[2], weights[3]) + 0.0 * (tint + tail); }
)";
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, source);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();
    // std140: tint at 0, weights at 16 with a 16-byte stride, tail at 80.
    float weights[16] = {0.2f, 0, 0, 0, 0.4f, 0, 0, 0, 0.6f, 0, 0, 0, 1.0f, 0, 0, 0};
    pixel->setValue("weights", weights, sizeof weights);
    float tail[4] = {5, 6, 7, 8};
    pixel->setValue("tail", tail, sizeof tail);
    DrawQuad(r.rs);
    Rgba c = BackBuffer::read(r.rs).at(3, 3);
    EXPECT_TRUE(Near(c, Rgba{51, 102, 153, 255})) << c;

    // Too long: cut at the member. Too short: the rest of the member stays.
    float longTint[8] = {1, 2, 3, 4, 99, 99, 99, 99};
    pixel->setValue("tint", longTint, sizeof longTint);
    float shortTail = 50;
    pixel->setValue("tail", &shortTail, sizeof shortTail);
    DrawQuad(r.rs);
    std::vector<uint8_t> bytes = UniformBufferAt(0, 96);
    ASSERT_EQ(bytes.size(), 96u);
    float block[24];
    memcpy(block, bytes.data(), sizeof block);
    EXPECT_EQ(std::vector<float>(block, block + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(block[4], 0.2f);  // the first weight survived the long tint
    EXPECT_EQ(block[16], 1.0f);
    EXPECT_EQ(std::vector<float>(block + 20, block + 24), (std::vector<float>{50, 6, 7, 8}));
    pixel->release();
}

TEST_F(Drawing, VertexDataIsCopiedWholeOrElementByElement) {
    const char* vsource = R"(#version 150 core
in vec2 position;
in vec3 shade;
out vec3 vshade;
void main() { vshade = shade; gl_Position = vec4(position, 0.0, 1.0); }
)";
    const char* psource = R"(#version 150 core
in vec3 vshade;
out vec4 color;
void main() { color = vec4(vshade, 1.0); }
)";
    vertex->release();
    vertex = Compile(r.rs, rs::ShaderType_Vertex, vsource);
    ASSERT_NE(vertex, nullptr);
    SetQuad(vertex);
    vertex->apply();
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, psource);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();

    struct Case {
        const char* name;
        int stride;  // floats per vertex in the host's data
    };
    for (Case c : {Case{"packed 12-byte elements", 3}, Case{"16-byte elements", 4}}) {
        SCOPED_TRACE(c.name);
        std::vector<float> data(size_t(4 * c.stride), -1.0f);
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k) data[size_t(v * c.stride + k)] = 0.25f + 0.25f * k;  // one shade everywhere
        vertex->setValue("shade", data.data(), int(data.size() * sizeof(float)));
        DrawQuad(r.rs);
        std::vector<uint8_t> stored = AttributeBuffer("shade", 48);
        ASSERT_EQ(stored.size(), 48u);
        float got[12];
        memcpy(got, stored.data(), sizeof got);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(std::vector<float>(got + v * 3, got + v * 3 + 3), (std::vector<float>{0.25f, 0.5f, 0.75f})) << v;
        EXPECT_TRUE(Near(BackBuffer::read(r.rs).at(10, 20), Rgba{64, 128, 191, 255}));
    }
    pixel->release();
}

TEST_F(Drawing, TexturesTakeDenseUnitsInBindingPointOrder) {
    const char* source = R"(#version 150 core
uniform sampler2DRect first;
uniform sampler2DRect second;
out vec4 color;
void main() { color = gl_FragCoord.x < 16.0 ? texture(first, vec2(0.5)) : texture(second, vec2(0.5)); }
)";
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, source);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();
    // "second" asks first, so its point is the lower one and it gets unit 0.
    int secondPoint = pixel->getResourceBindingPoint("second", nullptr);
    int firstPoint = pixel->getResourceBindingPoint("first", nullptr);
    ASSERT_LT(secondPoint, firstPoint);

    auto solid = [&](uint8_t r8, uint8_t g8, uint8_t b8) {
        ZQPixelBuffer* b = zq_pixel_buffer_create_cpu(ZQ_PIXEL_FORMAT_BGRA, 1, 1);
        b->data[0][0] = b8;
        b->data[0][1] = g8;
        b->data[0][2] = r8;
        b->data[0][3] = 255;
        rs::ITexture* t = r.rs->createTexture();
        EXPECT_TRUE(t->createFromSharedHandle(b));
        zq_pixel_buffer_release(b);
        return t;
    };
    rs::ITexture* red = solid(255, 0, 0);
    rs::ITexture* blue = solid(0, 0, 255);
    red->bind(rs::ShaderType_Pixel, firstPoint);
    blue->bind(rs::ShaderType_Pixel, secondPoint);
    DrawQuad(r.rs);

    GLuint program = CurrentProgram();
    GLint unitFirst = -1, unitSecond = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "first"), &unitFirst);
    glGetUniformiv(program, glGetUniformLocation(program, "second"), &unitSecond);
    EXPECT_EQ(unitSecond, 0);
    EXPECT_EQ(unitFirst, 1);
    BackBuffer out = BackBuffer::read(r.rs);
    EXPECT_EQ(out.at(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(out.at(28, 4), (Rgba{0, 0, 255, 255}));

    // A binding point no shader of the program handed out is skipped.
    rs::ITexture* stray = solid(0, 255, 0);
    stray->bind(rs::ShaderType_Pixel, firstPoint + 1000);
    DrawQuad(r.rs);
    EXPECT_EQ(BackBuffer::read(r.rs).at(4, 4), (Rgba{255, 0, 0, 255}));
    stray->unbind(rs::ShaderType_Pixel, firstPoint + 1000);
    red->unbind(rs::ShaderType_Pixel, firstPoint);
    blue->unbind(rs::ShaderType_Pixel, secondPoint);
    stray->release();
    red->release();
    blue->release();
    pixel->release();
}

TEST_F(Drawing, ProgramsAreCachedPerShaderCombination) {
    rs::IShader* a = Compile(r.rs, rs::ShaderType_Pixel, kFillPixelSource);
    rs::IShader* b = Compile(r.rs, rs::ShaderType_Pixel, kFillPixelSource);
    ASSERT_TRUE(a && b);
    float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    a->setValue("fill", green, sizeof green);
    b->setValue("fill", blue, sizeof blue);

    a->apply();
    DrawQuad(r.rs);
    GLuint first = CurrentProgram();
    EXPECT_EQ(BackBuffer::read(r.rs).at(1, 1), (Rgba{0, 255, 0, 255}));
    b->apply();  // replaces a: one shader per stage
    DrawQuad(r.rs);
    GLuint second = CurrentProgram();
    EXPECT_EQ(BackBuffer::read(r.rs).at(1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_NE(first, second);
    a->apply();
    DrawQuad(r.rs);
    EXPECT_EQ(CurrentProgram(), first);

    // A released shader takes its programs with it, so a new shader never meets a
    // program linked from the old one's objects.
    a->release();
    rs::IShader* c = Compile(r.rs, rs::ShaderType_Pixel, kFillPixelSource);
    float white[4] = {1, 1, 1, 1};
    c->setValue("fill", white, sizeof white);
    c->apply();
    DrawQuad(r.rs);
    EXPECT_EQ(BackBuffer::read(r.rs).at(1, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(glIsProgram(first));  // deleted once no longer in use

    // With the pixel stage taken away the vertex shader alone is linked.
    c->disable();
    DrawQuad(r.rs);
    EXPECT_NE(CurrentProgram(), second);
    b->release();
    c->release();
}

TEST_F(Drawing, ALinkFailureIsLoggedAndDrawsNothingHarmful) {
    LogSink log;
    const char* source = R"(#version 150 core
out vec4 color;
void notMain() { color = vec4(1.0); }
)";
    rs::IShader* pixel = Compile(r.rs, rs::ShaderType_Pixel, source);
    ASSERT_NE(pixel, nullptr);
    pixel->apply();
    DrawQuad(r.rs);
    EXPECT_TRUE(log.contains("_initProgram,fail:"));
    EXPECT_TRUE(log.contains("_initProgram,Program:"));
    EXPECT_TRUE(log.contains("VertexShader:"));
    EXPECT_TRUE(log.contains("FragmentShader:"));
    pixel->release();
}
