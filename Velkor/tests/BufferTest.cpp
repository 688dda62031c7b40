// Buffers in their three roles, the sampler that does nothing, and shader-value storage.
#include "BufferItem.h"
#include "VelkorModule.h"

using namespace velkortest;

namespace {

class Buffers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.make()); }
    RenderSystemHolder r;
};

// The buffer's contents through a read map.
std::vector<uint8_t> ReadBack(rs::IBuffer* b, size_t bytes) {
    auto* p = static_cast<uint8_t*>(b->map(rs::MapType_Read, false, nullptr));
    if (!p) return {};
    std::vector<uint8_t> out(p, p + bytes);
    b->unmap();
    return out;
}

}  // namespace

TEST_F(Buffers, EveryRoleStoresWhatIsWrittenAndRestoresBindings) {
    struct Case {
        rs::BufferUsage usage;
        rs::DataFormat format;
        int elementSize, count;
        GLenum bindingQuery;
    } cases[] = {
        {rs::BufferUsage_ShaderResource, rs::DataFormat_Float32, 16, 100, GL_TEXTURE_BUFFER},
        {rs::BufferUsage_ShaderResource, rs::DataFormat_UNorm8, 4, 10, GL_TEXTURE_BUFFER},
        {rs::BufferUsage_StreamOutput, rs::DataFormat_UNorm8, 4, 10, GL_ARRAY_BUFFER_BINDING},
        {rs::BufferUsage_Index, rs::DataFormat_UInt16, 2, 30, GL_ELEMENT_ARRAY_BUFFER_BINDING},
        {rs::BufferUsage_Index, rs::DataFormat_UInt32, 4, 30, GL_ELEMENT_ARRAY_BUFFER_BINDING},
    };
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);  // the core profile keeps element bindings in a VAO
    glBindVertexArray(vao);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.usage));
        rs::IBuffer* b = r.rs->createBuffer(c.usage, rs::BufferPool(5));
        EXPECT_EQ(b->poolType(), rs::BufferPool(5));
        GLint before = 0, after = 0;
        glGetIntegerv(c.bindingQuery, &before);
        ASSERT_TRUE(b->create(c.format, c.elementSize, c.count));
        glGetIntegerv(c.bindingQuery, &after);
        EXPECT_EQ(after, before);
        size_t bytes = size_t(c.elementSize) * c.count;
        auto* p = static_cast<uint8_t*>(b->map(rs::MapType_Write, false, nullptr));
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < bytes; ++i) p[i] = uint8_t(i * 3 + 1);
        b->unmap();
        auto back = ReadBack(b, bytes);
        ASSERT_EQ(back.size(), bytes);
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(back[i], uint8_t(i * 3 + 1));
        EXPECT_EQ(b->map(rs::MapType(7), false, nullptr), nullptr);  // no access: nothing mapped
        b->bind(rs::ShaderType_Vertex, 0);
        b->unbind(rs::ShaderType_Vertex, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        b->release();
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(Buffers, CopyOnlyBetweenEqualSizes) {
    rs::IBuffer* a = r.rs->createBuffer(rs::BufferUsage_StreamOutput, rs::BufferPool_Default);
    rs::IBuffer* b = r.rs->createBuffer(rs::BufferUsage_StreamOutput, rs::BufferPool_Default);
    rs::IBuffer* c = r.rs->createBuffer(rs::BufferUsage_StreamOutput, rs::BufferPool_Default);
    ASSERT_TRUE(a->create(rs::DataFormat_UInt8, 1, 64));
    ASSERT_TRUE(b->create(rs::DataFormat_UInt8, 1, 64));
    ASSERT_TRUE(c->create(rs::DataFormat_UInt8, 1, 128));
    auto* p = static_cast<uint8_t*>(a->map(rs::MapType_Write, false, nullptr));
    for (int i = 0; i < 64; ++i) p[i] = uint8_t(200 - i);
    a->unmap();
    p = static_cast<uint8_t*>(c->map(rs::MapType_Write, false, nullptr));
    memset(p, 7, 128);
    c->unmap();
    b->copyFrom(a);
    c->copyFrom(a);
    b->copyFrom(nullptr);
    auto gotB = ReadBack(b, 64), gotC = ReadBack(c, 128);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(gotB[size_t(i)], uint8_t(200 - i));
    for (int i = 0; i < 128; ++i) ASSERT_EQ(gotC[size_t(i)], 7);
    a->release();
    b->release();
    c->release();
}

TEST_F(Buffers, SecondCreateReplacesTheStorage) {
    rs::IBuffer* b = r.rs->createBuffer(rs::BufferUsage_ShaderResource, rs::BufferPool_Default);
    ASSERT_TRUE(b->create(rs::DataFormat_Float32, 16, 4));
    EXPECT_FALSE(b->create(rs::DataFormat_Float32, 1 << 20, 1 << 12));  // would overflow the size
    ASSERT_TRUE(b->create(rs::DataFormat_Float32, 16, 8));
    auto back = ReadBack(b, 128);
    EXPECT_EQ(back.size(), 128u);
    b->release();
}

TEST_F(Buffers, SamplerLeavesOpenGLUntouched) {
    rs::ISampler* s = r.rs->createSampler();
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_FALSE(s->create(*reinterpret_cast<const rs::SamplerState*>(&active)));
    s->bind(rs::ShaderType_Pixel, 3);
    s->updateBorderColor(0xFFFFFFFF);
    s->unbind(rs::ShaderType_Pixel, 3);
    GLint active2 = 0, bound2 = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active2);
    glGetIntegerv(GL_SAMPLER_BINDING, &bound2);
    EXPECT_EQ(active, active2);
    EXPECT_EQ(bound, bound2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    s->release();
}

TEST(BufferItem, KeepsTheLastWrittenBytes) {
    rs::BufferItem item;
    uint8_t a[16], b[8];
    for (int i = 0; i < 16; ++i) a[i] = uint8_t(i + 1);
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(100 + i);
    for (auto [src, len] : {std::pair{a, 16}, std::pair{b, 8}, std::pair{a, 16}}) {
        item.update(src, len);
        ASSERT_EQ(item.size(), len);
        EXPECT_EQ(memcmp(item.data(), src, size_t(len)), 0);
    }
    item.update(nullptr, 4);  // nothing to copy: keeps what it had
    EXPECT_EQ(item.size(), 16);
}
