// The Linux context: the host's current EGL context for its canvas, or our own
// off-screen context (pbuffer or surfaceless); shared contexts for other threads.
#pragma once

#include <memory>

#include "GLContext.h"
#include "RSViewDescriptor.h"

namespace rs {

class EglGLContext : public GLContext, public std::enable_shared_from_this<EglGLContext> {
public:
    explicit EglGLContext(Velkor* render) : GLContext(render) {}
    // A shared context made for another thread: no view, owns its EGL objects.
    EglGLContext(Velkor* render, EGLDisplay display, EGLConfig config, EGLContext context, EGLSurface surface);
    ~EglGLContext() override;

    bool create(void* view) override;
    void destroy() override;
    bool makeCurrent() override;
    bool leaveCurrent() override;
    bool swapBuffers() override;
    bool resize(int width, int height) override;
    bool createTextureFromHandle(void* pixelBuffer, std::vector<GLTextureResource>& planes) override;
    bool updateTextureFromHandle(void* pixelBuffer, std::vector<GLTextureResource>& planes) override;
    void VerticalSync(bool on) override;
    GLContext* createSharedContext() override;

    EGLContext handle() const { return m_context; }

private:
    bool createOwnContext(const ViewDescriptor& view);
    bool adoptHostContext();
    void resizeImpl(double width, double height);

    ViewDescriptor m_view{};
    bool m_hasView = false;
    bool m_ownsContext = false;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;  // null: a context made without a config
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_draw = EGL_NO_SURFACE;
    EGLSurface m_read = EGL_NO_SURFACE;
    EGLSurface m_ownSurface = EGL_NO_SURFACE;
};

std::shared_ptr<GLContext> CreateGLContext(Velkor* render);

}  // namespace rs
