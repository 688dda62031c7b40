// What the engine draws into. The application's canvas implements it over a QOpenGLWidget, an offscreen
// framebuffer or an image in memory; tests and tools use CXHeadlessRenderView. The host calls draw() from its paint with its
// GL context current; the engine calls requestRedraw() from any thread when a frame is due.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>

namespace Corvex {

// Whether a GL_RENDERER string names a software rasteriser, where every pixel is shaded on the CPU.
inline bool isSoftwareRasteriser(const char* glRenderer)
{
    if (!glRenderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (std::strstr(glRenderer, name))
            return true;
    return false;
}

struct CXPixelSize {
    int width = 0;
    int height = 0;
};

// A 32-bit image in memory (B G R A bytes, rows top down) that a host which paints images hands to the
// engine in place of a framebuffer.
struct CXImageTarget {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next
};

// What drawImage() did with the host's image.
enum class CXImageDraw {
    Drawn,         // the engine's frame is in the image
    NothingToDraw, // no engine draws here: the image is left as it was, for the host's background
    NeedsContext,  // this frame can only be drawn by draw(), with a GL context current
};

class CXRenderView {
public:
    virtual ~CXRenderView() = default;

    // Makes the view's GL context current on the calling thread; false when it cannot.
    virtual bool makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    // Drawable size in device pixels.
    virtual CXPixelSize sizeInPixels() const = 0;
    // Asks the host to paint soon on its main thread; thread-safe and cheap.
    virtual void requestRedraw() = 0;
    // Framebuffer object the host's paint draws into (the widget's own, or the offscreen one).
    virtual unsigned int framebufferObject() const { return 0; }
    // Whether the host paints the view now; thread-safe. The engine's clock waits for the first picture
    // of a shown view to be drawn, and only briefly for a hidden one, which may never paint.
    virtual bool isShown() const { return true; }

    // Called by the host's paint, GL context current. Draws the engine's current frame.
    void draw()
    {
        std::function<void()> drawer;
        {
            std::lock_guard<std::mutex> lock(m_drawMutex);
            drawer = m_drawer;
        }
        if (drawer)
            drawer();
    }

    // Called by a host that paints images, on its main thread: draws the engine's current frame into
    // target without any GL context where the frame allows it.
    CXImageDraw drawImage(const CXImageTarget& target)
    {
        std::function<bool(const CXImageTarget&)> imageDrawer;
        bool drawer = false;
        {
            std::lock_guard<std::mutex> lock(m_drawMutex);
            imageDrawer = m_imageDrawer;
            drawer = bool(m_drawer);
        }
        if (imageDrawer)
            return imageDrawer(target) ? CXImageDraw::Drawn : CXImageDraw::NeedsContext;
        return drawer ? CXImageDraw::NeedsContext : CXImageDraw::NothingToDraw;
    }

    // Whether the engine has had a picture to draw in this view; thread-safe. Until then there is nothing
    // but the host's background to show, and a host may leave its GL context unmade (a sound has none).
    bool hasPicture() const { return m_hasPicture.load(); }
    void setHasPicture() { m_hasPicture = true; }

    // The engine installs its drawer on play and clears it on stop.
    void setDrawer(std::function<void()> drawer)
    {
        std::lock_guard<std::mutex> lock(m_drawMutex);
        m_drawer = std::move(drawer);
    }

    // The engine installs, with its drawer, what draws into a host's image; it answers false for a frame
    // that needs the GL drawer.
    void setImageDrawer(std::function<bool(const CXImageTarget&)> drawer)
    {
        std::lock_guard<std::mutex> lock(m_drawMutex);
        m_imageDrawer = std::move(drawer);
    }

    // The engine installs, with its drawer, what frees its GL objects in this view's context.
    void setContextReleaser(std::function<void()> releaser)
    {
        std::lock_guard<std::mutex> lock(m_drawMutex);
        m_releaser = std::move(releaser);
    }

    // Called by the host on its main thread, GL context current, before that context goes away:
    // the engine frees its GL objects while it still can.
    void releaseContextResources()
    {
        std::function<void()> releaser;
        {
            std::lock_guard<std::mutex> lock(m_drawMutex);
            releaser = std::move(m_releaser);
            m_releaser = nullptr;
        }
        if (releaser)
            releaser();
    }

private:
    std::mutex m_drawMutex;
    std::function<void()> m_drawer;
    std::function<bool(const CXImageTarget&)> m_imageDrawer;
    std::function<void()> m_releaser;
    std::atomic<bool> m_hasPicture{false};
};

}  // namespace Corvex
