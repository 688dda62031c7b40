// The renderer lives in its view's GL context: a host whose view (and context) goes away after the engine
// frees it while the context is still there, so no renderer is left behind with each closed window.
#include <gtest/gtest.h>

#include <atomic>

#include "CorvexTestSupport.h"
#include "FrameRenderer.h"

using namespace corvextest;

namespace {

// A window's canvas as the application has it: drawn on its loop in its own context, and once closed
// (detached) its context can no longer be made current.
class ClosableView : public Corvex::CXRenderView, public std::enable_shared_from_this<ClosableView> {
public:
    ClosableView(std::shared_ptr<Corvex::CXHeadlessRenderView> inner, Corvex::CXRunLoop* loop)
        : m_inner(std::move(inner)), m_loop(loop) {}
    bool makeCurrent() override { return !m_closed && m_inner->makeCurrent(); }
    void doneCurrent() override { m_inner->doneCurrent(); }
    Corvex::CXPixelSize sizeInPixels() const override { return m_inner->sizeInPixels(); }
    void requestRedraw() override
    {
        std::weak_ptr<ClosableView> weak = weak_from_this();
        m_loop->post([weak] {
            auto self = weak.lock();
            if (!self || !self->makeCurrent())
                return;
            self->draw();
            self->doneCurrent();
        });
    }
    // What the canvas does as it is destroyed: frees the engine's GL objects in its context, then is gone.
    void close(bool releaseFirst)
    {
        if (releaseFirst && makeCurrent()) {
            releaseContextResources();
            doneCurrent();
        }
        m_closed = true;
    }

private:
    std::shared_ptr<Corvex::CXHeadlessRenderView> m_inner;
    Corvex::CXRunLoop* m_loop;
    std::atomic<bool> m_closed{false};
};

}  // namespace

TEST_F(EngineTest, NoRendererOutlivesAClosedWindow)
{
    const int before = Corvex::FrameRenderer::liveCount();
    for (int window = 0; window < 3; ++window) {
        auto canvas = std::make_shared<ClosableView>(view, &loop);
        auto player = Corvex::AppleCorvex::create();
        player->play(zqtest::mediaPath("h264_aac.mp4"), canvas);
        ASSERT_TRUE(runUntil([&] { return player->playbackStats().firstFrameShownAt != 0; })) << "window " << window;
        EXPECT_EQ(Corvex::FrameRenderer::liveCount(), before + 1);
        // The window closes: its engine goes, then its canvas, before the loop turns again.
        player.reset();
        canvas->close(true);
        loop.runFor(100ms);
        EXPECT_EQ(Corvex::FrameRenderer::liveCount(), before) << "window " << window << " left its renderer";
    }
}
