// Composes the subtitles shown at a picture's time into one straight-alpha BGRA image of the
// picture's drawn size: the first subtitle where its style puts it, the second above it. Text
// through libass (fonts through fontconfig, with the style override applied); picture cues
// scaled from their canvas. Each picture has a budget: at most kMaxEventsPerFrame text events at
// once, libass' caches capped, and a render that overruns the time budget is dropped, and its
// set of events is not tried again.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "SubtitleTracks.h"

struct ass_renderer;

namespace Corvex {

class AssLibrary;
class SubtitleTracks;
struct SubtitleTrack;

class SubtitleRenderer {
public:
    SubtitleRenderer() = default;
    ~SubtitleRenderer();
    SubtitleRenderer(const SubtitleRenderer&) = delete;
    SubtitleRenderer& operator=(const SubtitleRenderer&) = delete;

    // Fills the image for the picture at pictureMs; false when no subtitle shows. changed tells
    // whether the image differs from the one of the last call. version is set to the tracks'
    // version the image was made from. below and right are the render view's pixels beyond the
    // picture's bottom and right edges: the tracks' margins less these are kept free of subtitles.
    // Takes as long as libass does: never on the painting thread.
    bool compose(SubtitleTracks& tracks, int64_t pictureMs, int width, int height, bool& changed,
                 uint64_t* version = nullptr, int below = 0, int right = 0);

    static constexpr int kMaxEventsPerFrame = 100;
    static constexpr std::chrono::milliseconds kTimeBudget{1000};
    void setTimeBudget(std::chrono::milliseconds budget) { m_budget = budget; }
    // Sets of events dropped (too many at once, or over the time budget), and libass renders made.
    int64_t droppedSets() const { return m_droppedSets; }
    int64_t renders() const { return m_renders; }
    // The image covers only the part of the picture where subtitles are: imageWidth x
    // imageHeight pixels from (imageX, imageY) of the picture's width x height.
    const std::vector<uint8_t>& image() const { return m_bgra; }
    int imageX() const { return m_boxX; }
    int imageY() const { return m_boxY; }
    int imageWidth() const { return m_boxWidth; }
    int imageHeight() const { return m_boxHeight; }

private:
    struct Piece;
    // A set of due events that overran its budget; while the same set is due it is not drawn.
    struct DroppedSet {
        const void* track = nullptr;
        uint64_t events = 0;  // hash of the due events' indexes
        int width = 0, height = 0;
        uint64_t version = 0;
        bool operator==(const DroppedSet&) const = default;
    };
    ass_renderer* rendererFor(int slot, SubtitleTracks& tracks);
    void collect(SubtitleTracks& tracks, const SubtitleTrack* track, uint64_t version, int slot, int64_t ms,
                 std::vector<Piece>& out, bool& changed);
    bool renderText(SubtitleTracks& tracks, const SubtitleTrack& track, uint64_t version, int slot, int64_t ms,
                    std::vector<Piece>& out, bool& changed);

    std::shared_ptr<AssLibrary> m_library;
    ass_renderer* m_renderers[2] = {};
    uint64_t m_styleVersion[2] = {};
    std::vector<uint8_t> m_bgra;
    int m_width = 0, m_height = 0;
    int m_freeBottom = 0, m_freeRight = 0;  // picture pixels kept free of subtitles
    int m_boxX = 0, m_boxY = 0, m_boxWidth = 0, m_boxHeight = 0;
    uint64_t m_version = 0;
    const void* m_cue[2] = {};
    bool m_shown = false;
    SubtitleStyle m_style;
    std::chrono::milliseconds m_budget = kTimeBudget;
    DroppedSet m_dropped[2];
    int64_t m_droppedSets = 0, m_renders = 0;
    bool m_toldMany = false, m_toldSlow = false;
};

}  // namespace Corvex
