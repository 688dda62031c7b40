// The module's entry points, its exported symbols, and the records a host hands over.
#include <cstdio>
#include <mutex>
#include <set>

#include "VelkorModule.h"

using namespace velkortest;

TEST(VelkorModule, ExportsOnlyTheModuleInterface) {
    std::string cmd = std::string("nm -D --defined-only ") + ZQ_MODULE_DIR + "/libVelkor.so";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char addr[64], kind[8], name[400];
        if (sscanf(line, "%63s %7s %399s", addr, kind, name) == 3) names.insert(name);
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_EQ(names, (std::set<std::string>{"CreateRenderInstance", "SetLogFunction", "SetRenderCancelRoutine"}));
}

TEST(VelkorModule, EntryPointsResolveByName) {
    Module& m = Module::get();
    ASSERT_NE(m.handle, nullptr) << dlerror();
    EXPECT_NE(m.create, nullptr);
    EXPECT_NE(m.setLog, nullptr);
    EXPECT_NE(m.setCancel, nullptr);
}

namespace {
struct RestoreCounter {
    int calls = 0;
};
void CountRestore(void* user) { ++static_cast<RestoreCounter*>(user)->calls; }
}  // namespace

// A callbacks record is taken in whole 8-byte fields up to 32 bytes.
TEST(VelkorModule, CallbacksRecordCopiesWholeFieldsOnly) {
    struct Case {
        int32_t size;
        bool restoreCalled;
    } cases[] = {{0, false}, {-4, false}, {8, false}, {16, false}, {20, false}, {24, true}, {32, true}, {48, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RestoreCounter counter;
        // A longer record than the library knows: bytes past 32 must never be read as callbacks.
        struct {
            rs::RenderSystemCallbacks cb;
            void* extra[2];
        } record{};
        record.cb.size = c.size;
        record.cb.user = &counter;
        record.cb.onRestoreState = CountRestore;
        rs::IRenderSystem* r = Module::get().create();
        auto view = OffscreenView();
        auto p = Params(8, 8, 0);
        ASSERT_TRUE(r->initialize(&view, &p, &record.cb));
        r->captureState();
        r->restoreState();
        r->restoreState();  // empty stack: still calls back
        EXPECT_EQ(counter.calls, c.restoreCalled ? 2 : 0);
        r->release();
    }
}

TEST(VelkorModule, CreationParameterComesBackWhole) {
    rs::IRenderSystem* r = Module::get().create();
    auto view = OffscreenView();
    auto p = Params(40, 20, rs::CreationFlag_DepthStencil);
    p.reserved0 = 0x12345678;
    p.reserved1 = -77;
    p.verticalSync = 1;
    ASSERT_TRUE(r->initialize(&view, &p, nullptr));
    ASSERT_TRUE(r->resize(64, 48));
    rs::RenderSystemCreationParam out;
    memset(&out, 0xAB, sizeof out);
    r->getCreationParameter(out);
    EXPECT_EQ(memcmp(&out, &p, sizeof p), 0);
    rs::TextureCreationDesc back{};
    r->getBackBuffer(0)->getDesc(back);
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 48);
    EXPECT_NE(r->getBackBuffer(0)->nativeDepthStencil(), 0u);
    r->release();
}

TEST(VelkorModule, FunctionTableAndFixedAnswers) {
    RenderSystemHolder h;
    ASSERT_TRUE(h.make());
    rs::IRenderSystem* r = h.rs;
    const rs::RenderSystemFunctions* f = r->getFunctions();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 160);
    EXPECT_EQ(r->getType(), 7);
    EXPECT_EQ(r->createShader(rs::ShaderType(5)), nullptr);
    EXPECT_EQ(r->createQuery(), nullptr);
    EXPECT_FALSE(r->initFromDevice(nullptr));
    EXPECT_EQ(f->getSwapChain(r), nullptr);
    EXPECT_EQ(f->createBufferEx(r, *reinterpret_cast<const rs::BufferDesc*>(f), nullptr, 0), nullptr);

    f->releaseCurrentContext(r);
    EXPECT_FALSE(CurrentEglContextIsSet());
    f->makeCurrentContext(r);
    EXPECT_TRUE(CurrentEglContextIsSet());
    f->setViewport(r, 1, 2, 30, 20);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 1);
    EXPECT_EQ(vp[1], 2);
    int w = 0, hh = 0;
    r->getViewport(&w, &hh);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(hh, 20);
}

TEST(VelkorModule, InitializeRejectsWhatIsNoView) {
    rs::IRenderSystem* r = Module::get().create();
    auto p = Params(8, 8, 0);
    EXPECT_FALSE(r->initialize(nullptr, &p, nullptr));
    rs::ViewDescriptor tooSmall = OffscreenView();
    tooSmall.size = 8;
    EXPECT_FALSE(r->initialize(&tooSmall, &p, nullptr));
    // The host's kind needs the host's context current on this thread.
    rs::ViewDescriptor host = OffscreenView(rs::ViewKind_HostContext);
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_FALSE(r->initialize(&host, &p, nullptr));
    r->release();
}

namespace {
struct LogSink {
    std::mutex m;
    std::vector<std::string> lines;
};
void Collect(const char* text, void* user) {
    auto* s = static_cast<LogSink*>(user);
    std::lock_guard<std::mutex> l(s->m);
    s->lines.emplace_back(text);
}
}  // namespace

TEST(VelkorModule, LogLinesReachTheCallbackWithTheirNewline) {
    LogSink sink;
    Module::get().setLog(Collect, &sink);
    RenderSystemHolder h;
    ASSERT_TRUE(h.make());
    rs::ITexture* t = h.rs->createTexture();
    EXPECT_FALSE(t->setAsRenderTarget());  // logs
    t->release();
    Module::get().setLog(nullptr, nullptr);
    std::lock_guard<std::mutex> l(sink.m);
    bool found = false;
    for (auto& s : sink.lines) {
        EXPECT_EQ(s.back(), '\n');
        EXPECT_LE(s.size(), 1023u);
        if (s == "setAsRenderTarget, not a render target\n") found = true;
    }
    EXPECT_TRUE(found);
}
