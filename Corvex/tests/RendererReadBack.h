// What the GL picture path draws of one picture on a headless view, for the tests that compare it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvex/CXHeadlessRenderView.h"
#include "FrameRenderer.h"

namespace corvextest {

// A renderer made and set up in the view's context draws the picture over the whole width x height view;
// the view is read back as R G B A rows, top row first, and the renderer freed in its context again.
// *drew, when given, says whether the renderer drew.
inline std::vector<uint8_t> drawnByRenderer(Corvex::CXHeadlessRenderView& view, const ZQPixelBuffer& picture, int width,
                                            int height, const std::function<void(Corvex::FrameRenderer&)>& setup,
                                            bool* drew = nullptr)
{
    EXPECT_TRUE(view.makeCurrent());
    auto renderer = std::make_unique<Corvex::FrameRenderer>();
    setup(*renderer);
    view.doneCurrent();
    bool ok = false;
    view.setDrawer([&] { ok = renderer->draw(&picture, width, height, view.framebufferObject()); });
    view.paint();
    view.setDrawer(nullptr);
    std::vector<uint8_t> pixels = view.readPixels();
    EXPECT_TRUE(view.makeCurrent());
    renderer.reset();
    view.doneCurrent();
    if (drew)
        *drew = ok;
    return pixels;
}

}  // namespace corvextest
