// EGL contexts: the host's canvas context is borrowed (never destroyed here); our own
// off-screen ones live on a process-wide display that is never terminated, because
// other render systems may still hold contexts on it.
#include "EglGLContext.h"

#include <cstring>

#include "HandOver.h"
#include "MediaLog.h"
#include "Velkor.h"

namespace rs {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = strlen(name);
    for (const char* p = list; (p = strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay OpenDisplay() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasExtension(client, "EGL_MESA_platform_surfaceless"))
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY && HasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (eglQueryDevicesEXT(8, devices, &count) && count > 0)
            display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
    }
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        MediaLog("%s,no EGL display,err:0x%x", "OpenDisplay", eglGetError());
        return EGL_NO_DISPLAY;
    }
    return display;
}

EGLDisplay OffscreenDisplay() {
    static EGLDisplay display = OpenDisplay();
    return display;
}

bool SupportsSurfaceless(EGLDisplay display) {
    return HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
}

const EGLint kCoreAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};

}  // namespace

std::shared_ptr<GLContext> CreateGLContext(Velkor* render) { return std::make_shared<EglGLContext>(render); }

EglGLContext::EglGLContext(Velkor* render, EGLDisplay display, EGLConfig config, EGLContext context,
                           EGLSurface surface)
    : GLContext(render), m_ownsContext(true), m_display(display), m_config(config), m_context(context),
      m_draw(surface), m_read(surface), m_ownSurface(surface) {
    Register(m_context, this);
}

EglGLContext::~EglGLContext() { destroy(); }

bool EglGLContext::create(void* view) {
    auto* desc = static_cast<const ViewDescriptor*>(view);
    if (!desc || desc->size < int32_t(sizeof(ViewDescriptor))) {
        MediaLog("%s,not a view descriptor", "create");
        return false;
    }
    destroy();
    ScopedEglOpenGLApi api;
    bool ok = desc->kind == ViewKind_HostContext ? adoptHostContext() : createOwnContext(*desc);
    if (!ok) return false;
    m_view = *desc;
    m_hasView = true;
    MediaLog("glversion:%s", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    Register(m_context, this);

    if (m_view.attachView) {
        ViewDescriptor v = m_view;
        auto attach = [v] { v.attachView(v.user); };
        if (IsMainThread(m_view)) {
            attach();
        } else if (dispatch_sync_cancelable(m_view, attach, m_render, m_render->handOvers()) ==
                   HandOverResult::Failed) {
            destroy();
            return false;
        }
    }
    return true;
}

bool EglGLContext::adoptHostContext() {
    EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) {
        MediaLog("%s,no host EGL context current", "create");
        return false;
    }
    m_display = eglGetCurrentDisplay();
    m_context = current;
    m_draw = eglGetCurrentSurface(EGL_DRAW);
    m_read = eglGetCurrentSurface(EGL_READ);
    m_ownsContext = false;
    EGLint configId = 0, count = 0;
    m_config = nullptr;
    if (eglQueryContext(m_display, m_context, EGL_CONFIG_ID, &configId) && configId != 0) {
        const EGLint attribs[] = {EGL_CONFIG_ID, configId, EGL_NONE};
        if (!eglChooseConfig(m_display, attribs, &m_config, 1, &count) || count < 1) m_config = nullptr;
    }
    return true;
}

bool EglGLContext::createOwnContext(const ViewDescriptor& view) {
    m_display = OffscreenDisplay();
    if (m_display == EGL_NO_DISPLAY) return false;
    bool pbuffer = view.kind != ViewKind_OffscreenSurfaceless;
    if (!pbuffer && !SupportsSurfaceless(m_display)) {
        MediaLog("%s,surfaceless contexts not supported", "create");
        return false;
    }
    const EGLint attribs[] = {EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(m_display, attribs, &m_config, 1, &count) || count < 1) {
        MediaLog("%s,no EGL config,err:0x%x", "create", eglGetError());
        return false;
    }
    m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, kCoreAttribs);
    if (m_context == EGL_NO_CONTEXT) {
        MediaLog("%s,eglCreateContext fail,err:0x%x", "create", eglGetError());
        return false;
    }
    m_ownsContext = true;
    if (pbuffer) {
        const EGLint size[] = {EGL_WIDTH, view.width > 0 ? view.width : 1, EGL_HEIGHT,
                               view.height > 0 ? view.height : 1, EGL_NONE};
        m_ownSurface = eglCreatePbufferSurface(m_display, m_config, size);
        if (m_ownSurface == EGL_NO_SURFACE) {
            MediaLog("%s,eglCreatePbufferSurface fail,err:0x%x", "create", eglGetError());
            eglDestroyContext(m_display, m_context);
            m_context = EGL_NO_CONTEXT;
            return false;
        }
    }
    m_draw = m_read = m_ownSurface;
    if (!eglMakeCurrent(m_display, m_draw, m_read, m_context)) {
        MediaLog("%s,eglMakeCurrent fail,err:0x%x", "create", eglGetError());
        destroy();
        return false;
    }
    return true;
}

void EglGLContext::destroy() {
    if (m_hasView && m_view.detachView) {
        ViewDescriptor v = m_view;
        dispatch_async_main(m_view, [v] { v.detachView(v.user); });
    }
    m_hasView = false;
    if (m_context == EGL_NO_CONTEXT) return;
    ScopedEglOpenGLApi api;
    if (framebuffer && eglGetCurrentContext() == m_context) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    Unregister(m_context, this);
    if (m_ownsContext) {
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_ownSurface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_ownSurface);
        eglDestroyContext(m_display, m_context);
    }
    m_context = EGL_NO_CONTEXT;
    m_draw = m_read = m_ownSurface = EGL_NO_SURFACE;
}

bool EglGLContext::makeCurrent() {
    if (m_context == EGL_NO_CONTEXT) return false;
    ScopedEglOpenGLApi api;
    return eglMakeCurrent(m_display, m_draw, m_read, m_context) == EGL_TRUE;
}

bool EglGLContext::leaveCurrent() {
    if (m_display == EGL_NO_DISPLAY) return false;
    ScopedEglOpenGLApi api;
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool EglGLContext::swapBuffers() {
    // The host presents its own canvas; a pbuffer swap only finishes the frame.
    if (m_ownsContext && m_ownSurface != EGL_NO_SURFACE) return eglSwapBuffers(m_display, m_ownSurface) == EGL_TRUE;
    return m_context != EGL_NO_CONTEXT;
}

void EglGLContext::VerticalSync(bool on) {
    if (m_ownsContext && m_ownSurface != EGL_NO_SURFACE) eglSwapInterval(m_display, on ? 1 : 0);
}

bool EglGLContext::resize(int width, int height) {
    if (!m_hasView || !m_view.resizeView) return true;
    float scale = m_view.scale > 0 ? m_view.scale : 1.0f;
    double w = float(width) / scale, h = float(height) / scale;
    if (IsMainThread(m_view)) {
        resizeImpl(w, h);
        return true;
    }
    std::weak_ptr<EglGLContext> weak = weak_from_this();
    auto block = [weak, w, h] {
        if (auto self = weak.lock())
            self->resizeImpl(w, h);
        else
            MediaLog("resize this nullptr");
    };
    return dispatch_sync_cancelable(m_view, block, m_render, m_render->handOvers()) != HandOverResult::Failed;
}

void EglGLContext::resizeImpl(double width, double height) {
    if (m_view.resizeView) m_view.resizeView(m_view.user, width, height);
}

GLContext* EglGLContext::createSharedContext() {
    if (m_context == EGL_NO_CONTEXT) return nullptr;
    EGLDisplay display = m_display;
    EGLConfig config = m_config;
    EGLContext share = m_context;
    auto created = std::make_shared<EGLContext>(EGL_NO_CONTEXT);
    auto ticket = m_render->handOvers().open();
    m_render->tasks().queueTask([display, config, share, created, ticket] {
        ScopedEglOpenGLApi api;
        *created = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, share, kCoreAttribs);
        if (*created == EGL_NO_CONTEXT) MediaLog("%s,eglCreateContext share fail,err:0x%x", "operator()", eglGetError());
        ticket->complete();
    });
    HandOverResult result = WaitTicket(*ticket, nullptr);
    m_render->handOvers().close(ticket);
    if (result != HandOverResult::Done) {
        MediaLog("%s,render system destroyed while waiting", "createSharedContext");
        return nullptr;
    }
    if (*created == EGL_NO_CONTEXT) return nullptr;

    ScopedEglOpenGLApi api;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!SupportsSurfaceless(display) && config) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
    }
    if (!eglMakeCurrent(display, surface, surface, *created)) {
        MediaLog("%s,eglMakeCurrent fail,err:0x%x", "createSharedContext", eglGetError());
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglDestroyContext(display, *created);
        return nullptr;
    }
    return new EglGLContext(m_render, display, config, *created, surface);
}

}  // namespace rs
