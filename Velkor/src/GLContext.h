// A render-system OpenGL context and the process-wide registry that maps the
// thread's current EGL context to it.
#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace rs {

class Velkor;
class GLBuffer;

// One texture made from a plane of a pixel buffer.
struct GLTextureResource {
    int32_t target;
    int32_t internalFormat;
    int32_t format;
    int32_t type;
    uint32_t name;
    int32_t width;
    int32_t height;
};

class GLContext {
public:
    explicit GLContext(Velkor* render) : m_render(render) {}
    virtual ~GLContext();

    virtual bool create(void* view) { return false; }
    virtual void destroy() {}
    virtual bool makeCurrent() { return false; }
    virtual bool leaveCurrent() { return false; }
    virtual bool swapBuffers() { return false; }
    // False when the view could not be resized (the render system went away meanwhile).
    virtual bool resize(int width, int height) { return false; }
    virtual bool createTextureFromHandle(void* pixelBuffer, std::vector<GLTextureResource>& planes) { return false; }
    // New samples into planes made earlier when the buffer has their formats and sizes; false
    // (planes untouched unless an upload failed) when it has not or cannot be read.
    virtual bool updateTextureFromHandle(void* pixelBuffer, std::vector<GLTextureResource>& planes) { return false; }
    virtual void VerticalSync(bool on) {}
    virtual GLContext* createSharedContext() { return nullptr; }

    // The context registered for the EGL context current on this thread, or null.
    static GLContext* CurrentGLContext();

    // A new context sharing objects with this one, current on the calling thread and
    // owned by this context; null when it could not be made.
    GLContext* createContextShareMe();

    Velkor* render() const { return m_render; }

    GLBuffer* indexBuffer = nullptr;  // set by an index buffer's bind on this context
    GLuint framebuffer = 0;           // the render-target framebuffer of this context

protected:
    static void Register(EGLContext handle, GLContext* context);
    static void Unregister(EGLContext handle, GLContext* context);

    Velkor* m_render;

private:
    std::mutex m_sharedMutex;
    std::vector<GLContext*> m_shared;
};

// RAII: the OpenGL API bound for EGL calls on this thread, restored afterwards.
class ScopedEglOpenGLApi {
public:
    ScopedEglOpenGLApi() : m_previous(eglQueryAPI()) {
        if (m_previous != EGL_OPENGL_API) eglBindAPI(EGL_OPENGL_API);
    }
    ~ScopedEglOpenGLApi() {
        if (m_previous != EGL_OPENGL_API && m_previous != EGL_NONE) eglBindAPI(m_previous);
    }

private:
    EGLenum m_previous;
};

}  // namespace rs
