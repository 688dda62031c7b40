// Draws the composed subtitles over the picture through the render system: one texture
// refilled when the subtitles change, blended over the picture's letter-boxed rectangle. The
// images come from a SubtitleWorker: the paint only uploads what is finished.
// Used on the painting thread with the context current, by FrameRenderer.
#pragma once
#include <cstdint>
#include <memory>

#include "IRenderSystem.h"
#include "SubtitleWorker.h"

namespace Corvex {

class SubtitleTracks;

class SubtitleOverlay {
public:
    SubtitleOverlay() = default;
    ~SubtitleOverlay();
    SubtitleOverlay(const SubtitleOverlay&) = delete;
    SubtitleOverlay& operator=(const SubtitleOverlay&) = delete;

    // Draws the subtitles of pictureMs over the picture whose rectangle spans [-sx, sx] x [-sy, sy]
    // of a viewWidth x viewHeight target. True when something was drawn.
    bool draw(rs::IRenderSystem* rs, const std::shared_ptr<SubtitleTracks>& tracks, int64_t pictureMs, int viewWidth, int viewHeight,
              double sx, double sy);
    // Frees the GL objects; context current.
    void release();

private:
    bool ensure(rs::IRenderSystem* rs);

    SubtitleWorker m_worker;
    uint64_t m_uploadedSerial = 0;
    rs::IShader* m_vs = nullptr;
    rs::IShader* m_ps = nullptr;
    rs::ITexture* m_texture = nullptr;
    int m_point = -1;
    bool m_failed = false;
    bool m_uploaded = false;
};

}  // namespace Corvex
