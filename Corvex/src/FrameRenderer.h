// Draws one decoded picture into the current GL context through libVelkor: textures from the
// frame's pixel buffer (kept and refilled while format and size stay), our own YUV/BGRA shaders,
// a letter-boxed quad, then the render system's swap into the host's framebuffer. Used on the thread that paints, with the context current.
#pragma once
#include <cstdint>

#include "IRenderSystem.h"
#include "ZQPixelBuffer.h"

namespace Corvex {

class FrameRenderer {
public:
    FrameRenderer() = default;
    ~FrameRenderer();  // context must be current
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Uploads a new picture (null keeps the last one) and draws; false when nothing was drawn.
    bool draw(const ZQPixelBuffer* picture, int viewWidth, int viewHeight, unsigned hostFramebuffer);
    // Frees the render system and its objects; context must be current.
    void release();
    bool failed() const { return m_failed; }

private:
    // One pixel shader per picture kind (three planes, NV12, BGRA), compiled on first use.
    struct PixelProgram {
        rs::IShader* shader = nullptr;
        int pointY = -1, pointU = -1, pointV = -1;
        bool failed = false;
    };

    bool ensure(int width, int height);
    PixelProgram* pixelProgram(int kind);

    rs::IRenderSystem* m_rs = nullptr;
    rs::IShader* m_vs = nullptr;
    PixelProgram m_pixel[3];
    rs::ITexture* m_texture = nullptr;
    int m_width = 0, m_height = 0;
    int m_format = 0, m_planes = 0;
    int m_picWidth = 0, m_picHeight = 0;
    int m_planeW[3] = {}, m_planeH[3] = {};
    bool m_failed = false;
};

}  // namespace Corvex
