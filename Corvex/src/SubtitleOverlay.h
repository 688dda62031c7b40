// Draws the composed subtitles over the picture through the render system: one texture
// refilled when the subtitles change, blended over the picture's letter-boxed rectangle; or
// blends them into an image in memory, for pictures drawn without GL. The
// images come from a SubtitleWorker: the paint only uploads what is finished.
// Used on the painting thread with the context current, by FrameRenderer.
#pragma once
#include <cstdint>
#include <memory>

#include "Corvex/CXRenderView.h"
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
    // Blends the subtitles of pictureMs over the picture whose rectangle spans the middle sx x sy of target,
    // in memory and without GL. True when something was drawn.
    bool drawInto(const CXImageTarget& target, const std::shared_ptr<SubtitleTracks>& tracks, int64_t pictureMs,
                  double sx, double sy);
    // Frees the GL objects; context current.
    void release();

private:
    bool ensure(rs::IRenderSystem* rs);
    // Asks for the subtitles of pictureMs at the picture's size and gives the finished image to show now;
    // null when there is none (nothing shown, or an image made for a picture too far away).
    std::shared_ptr<const SubtitleWorker::Image> imageFor(const std::shared_ptr<SubtitleTracks>& tracks,
                                                          int64_t pictureMs, int viewWidth, int viewHeight, double sx,
                                                          double sy);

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
