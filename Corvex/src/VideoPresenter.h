// The video output of an engine: the frame due now waits here until the host paints, and the
// paint draws it through FrameRenderer. The one place where a frame becomes pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Corvex/CXRenderView.h"
#include "FrameRenderer.h"
#include "orvane/FrameBuffer.h"

namespace Corvex {

class VideoPresenter : public std::enable_shared_from_this<VideoPresenter> {
public:
    // Called on the painting thread when a frame reached the screen: its time and the moment.
    using ShownCallback = std::function<void(int64_t ptsMs, int64_t shownNs)>;

    explicit VideoPresenter(std::shared_ptr<CXRenderView> view);
    ~VideoPresenter();

    const std::shared_ptr<CXRenderView>& view() const { return m_view; }
    void attach();  // installs the drawer in the view
    // Takes over one reference of frame; a frame not yet painted is replaced (and not shown).
    void present(zq::md::IVideoFrameBuffer* frame, ShownCallback shown);
    // Drops the waiting frame (stop, seek); the last picture stays on screen until the next.
    void clearPending();
    // Frees GL objects on the main queue, with the view's context current.
    void shutdown();

    void draw();  // host paint, context current

private:
    std::shared_ptr<CXRenderView> m_view;
    std::mutex m_mutex;
    zq::md::IVideoFrameBuffer* m_pending = nullptr;
    ShownCallback m_pendingShown;
    std::unique_ptr<FrameRenderer> m_renderer;
};

// Describes a decoded CPU frame as a pixel buffer over the frame's own memory; the buffer holds
// a reference on the frame. Null for layouts we cannot describe.
ZQPixelBuffer* wrapFrame(zq::md::IVideoFrameBuffer* frame);

}  // namespace Corvex
