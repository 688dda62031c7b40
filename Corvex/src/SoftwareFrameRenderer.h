// Draws one decoded picture into an image in memory, for a host without a GPU: the decoder module
// scales it on the CPU and its samples become RGB by the picture's own matrix, which costs a fraction of
// shading every pixel in a software rasteriser. It draws what FrameRenderer draws (the letter-boxed picture on black, the subtitles above)
// for the pictures it handles, with their colour changes, turns and mirrors; the rest (tone mapping,
// other primaries, in-between pictures) stay with FrameRenderer. Used on the painting thread; it never touches GL.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Corvex/CXRenderView.h"
#include "FrameRenderer.h"
#include "PictureAdjust.h"
#include "SubtitleOverlay.h"
#include "ZQPixelBuffer.h"
#include "orvane/PictureScaler.h"

namespace Corvex {

class SubtitleTracks;

class SoftwareFrameRenderer {
public:
    SoftwareFrameRenderer() = default;
    ~SoftwareFrameRenderer();
    SoftwareFrameRenderer(const SoftwareFrameRenderer&) = delete;
    SoftwareFrameRenderer& operator=(const SoftwareFrameRenderer&) = delete;

    // Whether a picture like this one, with these adjustments and options, is drawn here.
    static bool handles(const ZQPixelBuffer& picture, const PictureAdjust& adjust, const RenderOptions& options);
    // Whether the decoder module offers the scaler; false leaves every picture to FrameRenderer.
    static bool available();

    // Draws picture (null: none, all black) letter-boxed into target, with the subtitles of ptsMs above;
    // false when the picture could not be scaled (target is then black).
    bool draw(const ZQPixelBuffer* picture, int64_t ptsMs, const CXImageTarget& target);
    void setPictureAdjust(const PictureAdjust& adjust) { m_adjust = adjust; }
    void setSubtitles(std::shared_ptr<SubtitleTracks> tracks) { m_subtitles = std::move(tracks); }

private:
    // The picture alone, scaled to width x height at corner, turned, mirrored and changed in colour.
    bool drawPicture(const ZQPixelBuffer& picture, uint8_t* corner, int stride, int width, int height);
    // The picture scaled to width x height at corner, as it is.
    bool scalePicture(const ZQPixelBuffer& picture, uint8_t* corner, int stride, int width, int height);

    OrvanePictureScaler* m_scaler = nullptr;
    ZQPixelBuffer* m_scaled = nullptr;  // the picture's samples at the shown size, reused while it stays
    std::vector<uint32_t> m_turned;     // a turned or mirrored picture before it is turned
    PictureAdjust m_adjust;
    std::shared_ptr<SubtitleTracks> m_subtitles;
    SubtitleOverlay m_overlay;  // only its image choice and memory blending are used: no GL objects
};

}  // namespace Corvex
