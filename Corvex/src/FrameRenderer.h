// Draws one decoded picture into the current GL context through libVelkor: textures from the
// frame's pixel buffer (kept and refilled while format and size stay), our own YUV/BGRA shaders,
// a letter-boxed quad, then the render system's swap into the host's framebuffer. Used on the thread that paints, with the context current.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "IRenderSystem.h"
#include "PictureAdjust.h"
#include "ZQPixelBuffer.h"

namespace Corvex {

class SubtitleOverlay;
class SubtitleTracks;

// How the picture path treats the source's pictures.
struct RenderOptions {
    // Frame interpolation: for sources up to 30 pictures a second, an even blend of the last two
    // pictures is drawn first and the new picture half a frame later, so twice as many pictures
    // reach the screen.
    bool interpolate = false;
    // The source's transfer: 0 SDR, 1 PQ (SMPTE 2084), 2 HLG; with BT.2020 colours.
    int hdrTransfer = 0;
    // HDR output on: the picture is handed on without tone mapping, as an HDR display takes it.
    bool hdrOutput = false;
};

class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();  // context must be current
    // Renderers alive in the process, so that tests can see one left behind.
    static int liveCount();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Uploads a new picture (null keeps the last one) and draws; false when nothing was drawn.
    // ptsMs is the new picture's time. followUpMs, when given, is set to the delay after which
    // the caller should draw again (an in-between picture was drawn), else 0.
    bool draw(const ZQPixelBuffer* picture, int viewWidth, int viewHeight, unsigned hostFramebuffer,
              int64_t ptsMs = 0, int* followUpMs = nullptr);
    void setPictureAdjust(const PictureAdjust& adjust) { m_adjust = adjust; }
    void setRenderOptions(const RenderOptions& options) { m_options = options; }
    // How the chroma of three-plane 4:2:0 pictures is uploaded. Automatic packs it on a software
    // rasteriser, where each texture fetch per pixel costs as much as the rest of the shading.
    enum class ChromaPacking { Automatic, Packed, Planar };
    void setChromaPacking(ChromaPacking packing) { m_chromaPacking = packing; }
    int64_t blendedDraws() const { return m_blendedDraws; }
    // The subtitles drawn over the picture at the shown picture's time; null draws none.
    void setSubtitles(std::shared_ptr<SubtitleTracks> tracks) { m_subtitles = std::move(tracks); }
    // Frees the render system and its objects; context must be current.
    void release();
    bool failed() const { return m_failed; }

private:
    // One pixel shader per picture kind (three planes, NV12, BGRA), tone mapping (none, PQ, HLG)
    // and blend (off, on), compiled on first use.
    struct PixelProgram {
        rs::IShader* shader = nullptr;
        int pointY = -1, pointU = -1, pointV = -1;
        int pointY2 = -1, pointU2 = -1, pointV2 = -1;
        bool failed = false;
    };

    bool ensure(int width, int height);
    // Interleaves the U and V planes of a three-plane 4:2:0 picture into m_chroma and describes the
    // result as a two-plane picture in packed; false when the picture is not of that kind.
    bool packChroma(const ZQPixelBuffer& picture, ZQPixelBuffer& packed);
    PixelProgram* pixelProgram(int kind, int tone, int blend, int gamut);

    rs::IRenderSystem* m_rs = nullptr;
    rs::IShader* m_vs = nullptr;
    PixelProgram m_pixel[3][3][2][2];
    // While pictures are blended two textures take turns, so the picture before the newest one stays.
    rs::ITexture* m_textures[2] = {};
    rs::ITexture* m_texture = nullptr;  // the newest picture
    rs::ITexture* m_previous = nullptr;  // the one before it, when it has the same layout
    int64_t m_pts = 0, m_previousPts = 0;
    int64_t m_sourceGap = 0;  // ms between the source's pictures, as far as seen
    bool m_followUpPending = false;
    int64_t m_blendedDraws = 0;
    PictureAdjust m_adjust;
    RenderOptions m_options;
    int m_width = 0, m_height = 0;
    int m_format = 0, m_planes = 0;
    ZQPixelBuffer m_tags{};  // the newest picture's description: its colour tags, never its planes
    int m_picWidth = 0, m_picHeight = 0;
    int m_planeW[3] = {}, m_planeH[3] = {};
    bool m_failed = false;
    ChromaPacking m_chromaPacking = ChromaPacking::Automatic;
    bool m_softwareRasteriser = false;
    std::vector<uint8_t> m_chroma;  // interleaved chroma, reused from picture to picture
    std::shared_ptr<SubtitleTracks> m_subtitles;
    std::unique_ptr<SubtitleOverlay> m_overlay;
};

}  // namespace Corvex
