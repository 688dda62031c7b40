// A render view over an off-screen EGL surface (Mesa llvmpipe where there is no GPU), for tools
// and tests. requestRedraw() posts a paint to the given run loop; the paint makes the context
// current and draws the engine's frame, like the application's canvas does.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvex/CXRenderView.h"

namespace Corvex {

class CXRunLoop;

class CXHeadlessRenderView : public CXRenderView, public std::enable_shared_from_this<CXHeadlessRenderView> {
public:
    // Null when no EGL display or desktop GL 3.2 core context can be made.
    static std::shared_ptr<CXHeadlessRenderView> create(int width, int height, CXRunLoop* loop);
    ~CXHeadlessRenderView() override;

    bool makeCurrent() override;
    void doneCurrent() override;
    CXPixelSize sizeInPixels() const override;
    void requestRedraw() override;
    // Shown while it has a run loop to paint on, unless told otherwise.
    bool isShown() const override { return m_shown.load(); }
    void setShown(bool shown) { m_shown = shown; }

    // Paints now on the calling thread (the run loop's thread).
    void paint();
    int64_t paints() const { return m_paints.load(); }
    // The drawn picture as RGBA rows, top row first.
    std::vector<uint8_t> readPixels();
    // Mean of R, G and B (0-255) over a centred box of the given size of the drawn picture.
    double centreBrightness(int boxWidth, int boxHeight);
    // Called after every paint, on the painting thread with the context current, with the moment
    // the drawing was complete (steady clock); measuring tools look at what was drawn from here.
    void setPaintObserver(std::function<void(int64_t paintedNs)> observer);
    // Writes readPixels() as a PNG file.
    bool savePng(const std::string& path);

    struct Egl;

private:
    CXHeadlessRenderView() = default;
    std::unique_ptr<Egl> m_egl;
    CXRunLoop* m_loop = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::atomic<bool> m_paintPending{false};
    std::atomic<bool> m_shown{false};
    std::atomic<int64_t> m_paints{0};
    std::mutex m_observerMutex;
    std::function<void(int64_t)> m_paintObserver;
};

}  // namespace Corvex
