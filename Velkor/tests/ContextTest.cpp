// Contexts: our own off-screen kinds and the host's borrowed context, shared contexts
// for further threads, and hand-overs to the main thread that can be cancelled and
// that fail when the render system is destroyed under them.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "VelkorModule.h"

using namespace velkortest;

namespace {

// Fills a fresh RGBA 8-bit texture with a known pattern through map/unmap.
rs::ITexture* PatternTexture(rs::IRenderSystem* r, int w, int h, std::vector<uint8_t>& pattern) {
    rs::ITexture* t = r->createTexture();
    rs::TextureCreationDesc d{};
    d.type = 1;
    d.dataFormat = rs::DataFormat_UNorm8;
    d.channels = 4;
    d.channelOrder = rs::ChannelOrder_RGBA;
    d.width = w;
    d.height = h;
    d.sampleCount = 1;
    if (!t->create(d)) return t;
    int pitch = 0;
    auto* p = static_cast<uint8_t*>(t->map(rs::MapType_Write, false, &pitch));
    pattern.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 13 + 5);
    if (p) memcpy(p, pattern.data(), pattern.size());
    t->unmap();
    return t;
}

}  // namespace

class OwnContextKinds : public ::testing::TestWithParam<rs::ViewKind> {};

TEST_P(OwnContextKinds, InitializeMakesACoreContextCurrentAndDrawsIntoTheBackBuffer) {
    RenderSystemHolder h;
    ASSERT_TRUE(h.make(0, GetParam(), 24, 12));
    ASSERT_TRUE(CurrentEglContextIsSet());
    GLint profile = 0, major = 0, minor = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_GE(major * 10 + minor, 32);

    rs::ITexture* back = h.rs->getBackBuffer(0);
    ASSERT_NE(back, nullptr);
    back->clear(1, 0xFF2040C0u, 1.0f, 0);
    auto px = ReadTexture(GL_TEXTURE_2D, back->native(), GL_RGBA, GL_UNSIGNED_BYTE, 24 * 12 * 4);
    EXPECT_EQ(px[0], 0x20);
    EXPECT_EQ(px[1], 0x40);
    EXPECT_EQ(px[2], 0xC0);
    EXPECT_EQ(px[3], 0xFF);
    EXPECT_TRUE(h.rs->swapBuffers(0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnContextKinds,
                         ::testing::Values(rs::ViewKind_OffscreenPbuffer, rs::ViewKind_OffscreenSurfaceless));

namespace {
void CollectLine(const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->emplace_back(text); }
}  // namespace

// A host that draws into a framebuffer of its own has that one bound at every clear of the back buffer: the
// mismatch is told when it first shows and when the framebuffer changes, not once a frame.
TEST(HostFramebuffer, AClearIntoAForeignFramebufferIsToldOncePerChange) {
    RenderSystemHolder h;
    ASSERT_TRUE(h.make(0, rs::ViewKind_OffscreenPbuffer, 24, 12));
    GLuint fbos[2] = {}, colors[2] = {};
    glGenFramebuffers(2, fbos);
    glGenTextures(2, colors);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, colors[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 24, 12, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[i]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colors[i], 0);
    }
    rs::ITexture* back = h.rs->getBackBuffer(0);
    ASSERT_NE(back, nullptr);
    std::vector<std::string> lines;
    Module::get().setLog(&CollectLine, &lines);
    auto framesInto = [&](GLuint fbo, int frames) {
        for (int i = 0; i < frames; ++i) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
            back->clear(1, 0xFF000000u, 1.0f, 0);
        }
    };
    framesInto(fbos[0], 30);
    framesInto(fbos[1], 30);
    framesInto(fbos[1], 30);
    Module::get().setLog(nullptr, nullptr);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, fbos);
    glDeleteTextures(2, colors);
    int told = 0;
    for (const std::string& line : lines) told += line.rfind("clear,cur fbo:", 0) == 0;
    EXPECT_EQ(told, 2);
}

namespace {
// A core-profile context such as a host's canvas owns, made current on no surface.
void MakeHostContextCurrent(EGLDisplay& d, EGLContext& host) {
    d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(eglInitialize(d, nullptr, nullptr));
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    const EGLint ca[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    ASSERT_TRUE(eglChooseConfig(d, ca, &cfg, 1, &n));
    ASSERT_EQ(n, 1);
    const EGLint xa[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    host = eglCreateContext(d, cfg, EGL_NO_CONTEXT, xa);
    ASSERT_NE(host, EGL_NO_CONTEXT) << std::hex << eglGetError();
    ASSERT_TRUE(eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, host));
}

}  // namespace

// The host's canvas context is borrowed: used while current, never destroyed by us.
TEST(HostContext, IsAdoptedAndOutlivesTheRenderSystem) {
    EGLDisplay d = EGL_NO_DISPLAY;
    EGLContext host = EGL_NO_CONTEXT;
    ASSERT_NO_FATAL_FAILURE(MakeHostContextCurrent(d, host));
    {
        RenderSystemHolder h;
        ASSERT_TRUE(h.make(0, rs::ViewKind_HostContext, 16, 16));
        EXPECT_EQ(eglGetCurrentContext(), host);
        h.rs->getFunctions()->releaseCurrentContext(h.rs);
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
        h.rs->getFunctions()->makeCurrentContext(h.rs);
        EXPECT_EQ(eglGetCurrentContext(), host);
        std::vector<uint8_t> pattern;
        rs::ITexture* t = PatternTexture(h.rs, 4, 4, pattern);
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, t->native(), GL_RGBA, GL_UNSIGNED_BYTE, pattern.size()), pattern);
        t->release();
    }
    // Still a live context of ours after the render system is gone.
    EXPECT_TRUE(eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, host));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    EXPECT_NE(tex, 0u);
    glDeleteTextures(1, &tex);
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_TRUE(eglDestroyContext(d, host));
}

// On the host's context the host's framebuffer stays bound: the back buffer is made only when it is asked
// for, at the view's size by then, with the depth that was asked for.
TEST(HostContext, KeepsTheHostFramebufferAndMakesTheBackBufferWhenAsked) {
    EGLDisplay d = EGL_NO_DISPLAY;
    EGLContext host = EGL_NO_CONTEXT;
    ASSERT_NO_FATAL_FAILURE(MakeHostContextCurrent(d, host));
    GLuint fbo = 0, color = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    auto drawBinding = [] {
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        return GLuint(bound);
    };
    {
        RenderSystemHolder h;
        ASSERT_TRUE(h.make(rs::CreationFlag_DepthStencil, rs::ViewKind_HostContext, 16, 16));
        EXPECT_EQ(drawBinding(), fbo);
        h.rs->resize(40, 20);
        EXPECT_EQ(drawBinding(), fbo);
        rs::ITexture* back = h.rs->getBackBuffer(0);
        ASSERT_NE(back, nullptr);
        rs::TextureCreationDesc desc{};
        back->getDesc(desc);
        EXPECT_EQ(desc.width, 40);
        EXPECT_EQ(desc.height, 20);
        EXPECT_NE(back->native(), 0u);
        EXPECT_NE(back->nativeDepthStencil(), 0u);
        EXPECT_EQ(h.rs->getBackBuffer(0), back);
        h.rs->resize(24, 12);
        back->getDesc(desc);
        EXPECT_EQ(desc.width, 24);
        EXPECT_EQ(desc.height, 12);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_TRUE(eglDestroyContext(d, host));
}

// A thread without a context gets a shared one once the render thread polls.
TEST(SharedContext, AttachWaitsForPollAndSharesObjects) {
    RenderSystemHolder h;
    ASSERT_TRUE(h.make());
    EGLContext mainContext = eglGetCurrentContext();
    std::vector<uint8_t> pattern;
    rs::ITexture* t = PatternTexture(h.rs, 8, 4, pattern);
    glFinish();

    std::atomic<bool> attached{false};
    std::vector<uint8_t> seen;
    EGLContext threadContext = EGL_NO_CONTEXT;
    std::thread worker([&] {
        EXPECT_FALSE(CurrentEglContextIsSet());
        h.rs->getFunctions()->attachCurrentThread(h.rs);
        attached = true;
        eglBindAPI(EGL_OPENGL_API);
        threadContext = eglGetCurrentContext();
        if (threadContext != EGL_NO_CONTEXT) {
            seen = ReadTexture(GL_TEXTURE_2D, t->native(), GL_RGBA, GL_UNSIGNED_BYTE, pattern.size());
            // A second attach on the same thread keeps the context it has.
            h.rs->getFunctions()->attachCurrentThread(h.rs);
            EXPECT_EQ(eglGetCurrentContext(), threadContext);
        }
    });
    int ran = 0;
    ASSERT_TRUE(WaitFor([&] {
        ran += h.rs->poll();
        return ran > 0;
    }));
    worker.join();
    EXPECT_TRUE(attached);
    EXPECT_EQ(ran, 1);
    EXPECT_NE(threadContext, EGL_NO_CONTEXT);
    EXPECT_NE(threadContext, mainContext);
    EXPECT_EQ(seen, pattern);
    // The render thread's own attach creates nothing.
    h.rs->getFunctions()->attachCurrentThread(h.rs);
    EXPECT_EQ(h.rs->poll(), 0);
    EXPECT_EQ(eglGetCurrentContext(), mainContext);
    t->release();
}

TEST(SharedContext, PendingRequestFailsWhenTheRenderSystemIsDestroyed) {
    RenderSystemHolder h;
    ASSERT_TRUE(h.make());
    std::atomic<bool> returned{false};
    bool hasContext = true;
    std::thread worker([&] {
        h.rs->getFunctions()->attachCurrentThread(h.rs);
        hasContext = CurrentEglContextIsSet();
        returned = true;
    });
    // Nobody polls: the request stays queued until destroy fails it. (Should destroy
    // come first, the request finds no context to share and fails all the same.)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    h.rs->destroy();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(hasContext);
}

// A host's main thread, as the view descriptor reaches it: posted tasks wait in a
// queue that the test runs when it chooses.
struct FakeMainThread {
    std::thread::id id = std::this_thread::get_id();
    std::mutex m;
    std::vector<std::pair<void (*)(void*), void*>> queue;
    std::vector<std::string> calls;  // view work, in order
    std::vector<std::pair<double, double>> sizes;
    bool workOffMain = false;

    static FakeMainThread* self(void* u) { return static_cast<FakeMainThread*>(u); }
    static void post(void (*task)(void*), void* arg, void* user) {
        std::lock_guard<std::mutex> l(self(user)->m);
        self(user)->queue.emplace_back(task, arg);
    }
    static bool isMain(void* user) { return std::this_thread::get_id() == self(user)->id; }
    void note(const char* what) {
        if (std::this_thread::get_id() != id) workOffMain = true;
        calls.emplace_back(what);
    }
    static void attach(void* user) { self(user)->note("attach"); }
    static void detach(void* user) { self(user)->note("detach"); }
    static void resize(void* user, double w, double h) {
        self(user)->note("resize");
        self(user)->sizes.emplace_back(w, h);
    }
    size_t pending() {
        std::lock_guard<std::mutex> l(m);
        return queue.size();
    }
    int pump() {
        std::vector<std::pair<void (*)(void*), void*>> q;
        {
            std::lock_guard<std::mutex> l(m);
            q.swap(queue);
        }
        for (auto& [task, arg] : q) task(arg);
        return int(q.size());
    }
    rs::ViewDescriptor view() {
        rs::ViewDescriptor v = OffscreenView(rs::ViewKind_OffscreenSurfaceless);
        v.scale = 2;
        v.user = this;
        v.postToMainThread = post;
        v.isMainThread = isMain;
        v.attachView = attach;
        v.detachView = detach;
        v.resizeView = resize;
        return v;
    }
};

namespace {
std::atomic<bool> g_cancel{false};
std::atomic<int> g_cancelAsks{0};
bool CancelWhenAsked(rs::IRenderSystem*, void*) {
    ++g_cancelAsks;
    return g_cancel.load();
}
}  // namespace

class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        g_cancel = false;
        g_cancelAsks = 0;
        Module::get().setCancel(CancelWhenAsked, nullptr);
        r = Module::get().create();
        view = main.view();
        // The render thread initializes while this thread plays the main thread.
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread render([&] {
            auto p = Params(64, 32, 0);
            ok = r->initialize(&view, &p, nullptr);
            r->getFunctions()->releaseCurrentContext(r);
            done = true;
        });
        WaitFor([&] {
            main.pump();
            return done.load();
        });
        render.join();
        ASSERT_TRUE(ok);
        ASSERT_EQ(main.calls, std::vector<std::string>{"attach"});
    }
    void TearDown() override {
        Module::get().setCancel(nullptr, nullptr);
        if (r) {
            r->getFunctions()->makeCurrentContext(r);
            r->release();
        }
        main.pump();
        EXPECT_FALSE(main.workOffMain);
    }

    // Runs resize on a render thread holding the main context.
    std::thread resizeOnRenderThread(int w, int h, std::atomic<int>& result) {
        return std::thread([this, w, h, &result] {
            r->getFunctions()->makeCurrentContext(r);
            result = r->resize(w, h) ? 1 : 0;
            r->getFunctions()->releaseCurrentContext(r);
        });
    }

    FakeMainThread main;
    rs::ViewDescriptor view{};
    rs::IRenderSystem* r = nullptr;
};

TEST_F(HandOver, ResizeOnTheMainThreadRunsAtOnceInPoints) {
    r->getFunctions()->makeCurrentContext(r);
    EXPECT_TRUE(r->resize(1920, 1080));
    ASSERT_EQ(main.sizes.size(), 1u);
    EXPECT_EQ(main.sizes[0], (std::pair<double, double>(960, 540)));
    EXPECT_EQ(main.pending(), 0u);
    r->getFunctions()->releaseCurrentContext(r);
}

TEST_F(HandOver, ResizeFromARenderThreadWaitsForTheMainThread) {
    std::atomic<int> result{-1};
    std::thread t = resizeOnRenderThread(200, 100, result);
    ASSERT_TRUE(WaitFor([&] {
        main.pump();
        return result.load() != -1;
    }));
    t.join();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(main.sizes.size(), 1u);
    EXPECT_EQ(main.sizes[0], (std::pair<double, double>(100, 50)));
}

TEST_F(HandOver, CancelledWaitReturnsAndTheWorkRunsLater) {
    std::atomic<int> result{-1};
    std::thread t = resizeOnRenderThread(100, 60, result);
    ASSERT_TRUE(WaitFor([&] { return main.pending() == 1 && g_cancelAsks > 0; }));
    EXPECT_EQ(result, -1);  // still waiting for the main thread
    g_cancel = true;
    ASSERT_TRUE(WaitFor([&] { return result.load() != -1; }));
    t.join();
    EXPECT_EQ(result, 1);  // cancelled work counts as handed over
    EXPECT_TRUE(main.sizes.empty());
    EXPECT_EQ(main.pump(), 1);
    ASSERT_EQ(main.sizes.size(), 1u);
    EXPECT_EQ(main.sizes[0], (std::pair<double, double>(50, 30)));
}

TEST_F(HandOver, PendingWaitFailsWhenTheRenderSystemIsDestroyed) {
    std::atomic<int> result{-1};
    std::thread t = resizeOnRenderThread(80, 40, result);
    ASSERT_TRUE(WaitFor([&] { return main.pending() == 1; }));
    r->destroy();  // from the main thread, while the render thread waits on it
    ASSERT_TRUE(WaitFor([&] { return result.load() != -1; }));
    t.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(main.calls.back(), "detach");
    main.pump();  // the queued block still runs safely
}
