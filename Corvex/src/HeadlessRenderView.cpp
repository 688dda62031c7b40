#include "Corvex/CXHeadlessRenderView.h"
#include "PictureCapture.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "Corvex/CXRunLoop.h"

namespace Corvex {

struct CXHeadlessRenderView::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

std::shared_ptr<CXHeadlessRenderView> CXHeadlessRenderView::create(int width, int height, CXRunLoop* loop)
{
    std::shared_ptr<CXHeadlessRenderView> view(new CXHeadlessRenderView);
    view->m_egl = std::make_unique<Egl>();
    view->m_loop = loop;
    view->m_shown = loop != nullptr;
    view->m_width = width;
    view->m_height = height;
    Egl& e = *view->m_egl;
    // Mesa's surfaceless platform needs no display server; the default display is the fall-back.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        e.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (e.display != EGL_NO_DISPLAY && !eglInitialize(e.display, nullptr, nullptr))
        e.display = EGL_NO_DISPLAY;
    if (e.display == EGL_NO_DISPLAY)
        e.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (e.display == EGL_NO_DISPLAY || !eglInitialize(e.display, nullptr, nullptr)) {
        corvexLog("CXHeadlessRenderView, no EGL display");
        return nullptr;
    }
    // A desktop GL context on EGL needs the API bound first.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(e.display, configAttribs, &config, 1, &count) || count < 1) {
        corvexLog("CXHeadlessRenderView, no pbuffer config");
        return nullptr;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    e.context = eglCreateContext(e.display, config, EGL_NO_CONTEXT, ctxAttribs);
    const EGLint surfAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    e.surface = eglCreatePbufferSurface(e.display, config, surfAttribs);
    if (e.context == EGL_NO_CONTEXT || e.surface == EGL_NO_SURFACE) {
        corvexLog("CXHeadlessRenderView, cannot make a GL 3.2 core context (0x%x)", eglGetError());
        return nullptr;
    }
    return view;
}

CXHeadlessRenderView::~CXHeadlessRenderView()
{
    if (!m_egl)
        return;
    Egl& e = *m_egl;
    if (e.display != EGL_NO_DISPLAY) {
        eglBindAPI(EGL_OPENGL_API);
        if (eglGetCurrentContext() == e.context)
            eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (e.surface != EGL_NO_SURFACE)
            eglDestroySurface(e.display, e.surface);
        if (e.context != EGL_NO_CONTEXT)
            eglDestroyContext(e.display, e.context);
    }
}

bool CXHeadlessRenderView::makeCurrent()
{
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(m_egl->display, m_egl->surface, m_egl->surface, m_egl->context) == EGL_TRUE;
}

void CXHeadlessRenderView::doneCurrent()
{
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(m_egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

CXPixelSize CXHeadlessRenderView::sizeInPixels() const { return {m_width, m_height}; }

void CXHeadlessRenderView::requestRedraw()
{
    if (!m_loop || m_paintPending.exchange(true))
        return;
    std::weak_ptr<CXHeadlessRenderView> weak = weak_from_this();
    m_loop->post([weak] {
        if (auto self = weak.lock())
            self->paint();
    });
}

void CXHeadlessRenderView::paint()
{
    m_paintPending = false;
    if (!makeCurrent())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    draw();
    glFinish();
    ++m_paints;
    std::function<void(int64_t)> observer;
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        observer = m_paintObserver;
    }
    if (observer)
        observer(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch()).count());
}

void CXHeadlessRenderView::setPaintObserver(std::function<void(int64_t paintedNs)> observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_paintObserver = std::move(observer);
}

double CXHeadlessRenderView::centreBrightness(int boxWidth, int boxHeight)
{
    const int w = std::max(1, std::min(boxWidth, m_width)), h = std::max(1, std::min(boxHeight, m_height));
    std::vector<uint8_t> box(size_t(w) * h * 4);
    if (!makeCurrent())
        return -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels((m_width - w) / 2, (m_height - h) / 2, w, h, GL_RGBA, GL_UNSIGNED_BYTE, box.data());
    double sum = 0;
    for (size_t i = 0; i < box.size(); i += 4)
        sum += box[i] + box[i + 1] + box[i + 2];
    return sum / (3.0 * w * h);
}

std::vector<uint8_t> CXHeadlessRenderView::readPixels()
{
    std::vector<uint8_t> rows(size_t(m_width) * m_height * 4);
    if (!makeCurrent())
        return {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom up.
    std::vector<uint8_t> flipped(rows.size());
    size_t stride = size_t(m_width) * 4;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&flipped[y * stride], &rows[(m_height - 1 - y) * stride], stride);
    return flipped;
}

bool CXHeadlessRenderView::savePng(const std::string& path)
{
    std::vector<uint8_t> pixels = readPixels();
    return !pixels.empty() && writePng(path, m_width, m_height, pixels.data());
}

}  // namespace Corvex
