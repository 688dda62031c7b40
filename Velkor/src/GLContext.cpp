// Context registry and the shared-context list every context owns.
#include "GLContext.h"

#include <map>

namespace rs {

namespace {
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<EGLContext, GLContext*>& Registry() {
    static std::map<EGLContext, GLContext*> contexts;
    return contexts;
}
}  // namespace

GLContext::~GLContext() {
    // Framebuffers are not shared between contexts: only this context can delete its own.
    if (framebuffer && CurrentGLContext() == this) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    std::vector<GLContext*> shared;
    {
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        shared.swap(m_shared);
    }
    for (GLContext* c : shared) {
        c->destroy();
        delete c;
    }
}

GLContext* GLContext::CurrentGLContext() {
    // eglGetCurrentContext answers for the bound API; a fresh thread is bound to GLES.
    EGLContext current;
    {
        ScopedEglOpenGLApi api;
        current = eglGetCurrentContext();
    }
    if (current == EGL_NO_CONTEXT) return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(current);
    return it == Registry().end() ? nullptr : it->second;
}

GLContext* GLContext::createContextShareMe() {
    GLContext* shared = createSharedContext();
    if (shared) {
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        m_shared.push_back(shared);
    }
    return shared;
}

void GLContext::Register(EGLContext handle, GLContext* context) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[handle] = context;
}

void GLContext::Unregister(EGLContext handle, GLContext* context) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(handle);
    if (it != Registry().end() && it->second == context) Registry().erase(it);
}

}  // namespace rs
