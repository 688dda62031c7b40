// Composes the subtitles shown at a picture's time into one straight-alpha BGRA image of the
// picture's drawn size: the first subtitle where its style puts it, the second above it. Text
// through libass (fonts through fontconfig, with the style override applied); picture cues
// scaled from their canvas.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct ass_renderer;

namespace Corvex {

class AssLibrary;
class SubtitleTracks;

class SubtitleRenderer {
public:
    SubtitleRenderer() = default;
    ~SubtitleRenderer();
    SubtitleRenderer(const SubtitleRenderer&) = delete;
    SubtitleRenderer& operator=(const SubtitleRenderer&) = delete;

    // Fills the image for the picture at pictureMs; false when no subtitle shows. changed tells
    // whether the image differs from the one of the last call.
    bool compose(SubtitleTracks& tracks, int64_t pictureMs, int width, int height, bool& changed);
    // The image covers only the part of the picture where subtitles are: imageWidth x
    // imageHeight pixels from (imageX, imageY) of the picture's width x height.
    const std::vector<uint8_t>& image() const { return m_bgra; }
    int imageX() const { return m_boxX; }
    int imageY() const { return m_boxY; }
    int imageWidth() const { return m_boxWidth; }
    int imageHeight() const { return m_boxHeight; }

private:
    struct Piece;
    ass_renderer* rendererFor(int slot, SubtitleTracks& tracks);
    void collect(SubtitleTracks& tracks, int32_t index, int slot, int64_t ms, std::vector<Piece>& out, bool& changed);

    std::shared_ptr<AssLibrary> m_library;
    ass_renderer* m_renderers[2] = {};
    uint64_t m_styleVersion[2] = {};
    std::vector<uint8_t> m_bgra;
    int m_width = 0, m_height = 0;
    int m_boxX = 0, m_boxY = 0, m_boxWidth = 0, m_boxHeight = 0;
    uint64_t m_version = 0;
    const void* m_cue[2] = {};
    bool m_shown = false;
};

}  // namespace Corvex
