#include "SubtitleRenderer.h"

extern "C" {
#include <ass/ass.h>
}

#include <algorithm>
#include <climits>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "SubtitleTracks.h"

namespace Corvex {

struct SubtitleRenderer::Piece {
    int x = 0, y = 0, width = 0, height = 0;
    // Text: a coverage mask with one colour (0xRRGGBBAA, AA transparency).
    const uint8_t* mask = nullptr;
    int stride = 0;
    uint32_t colour = 0;
    // Picture cue: palette indexes of srcWidth x srcHeight, scaled to width x height.
    const uint8_t* indexes = nullptr;
    const uint32_t* palette = nullptr;
    int srcWidth = 0, srcHeight = 0;
};

namespace {

// Straight-alpha "over" of one pixel onto a straight-alpha BGRA pixel.
inline void blend(uint8_t* dst, int r, int g, int b, int a)
{
    if (a <= 0)
        return;
    const int da = dst[3];
    const int outA = a + da * (255 - a) / 255;
    if (outA <= 0)
        return;
    auto mix = [&](int src, int d) { return (src * a + d * da * (255 - a) / 255) / outA; };
    dst[0] = uint8_t(mix(b, dst[0]));
    dst[1] = uint8_t(mix(g, dst[1]));
    dst[2] = uint8_t(mix(r, dst[2]));
    dst[3] = uint8_t(outA);
}

void applyStyle(ass_renderer* renderer, const SubtitleStyle& style)
{
    if (!style.setMask) {
        ass_set_selective_style_override_enabled(renderer, ASS_OVERRIDE_DEFAULT);
        return;
    }
    const CXSubtitleProperty& v = style.values;
    ASS_Style s{};
    std::string name = v.fontName.empty() ? std::string("sans-serif") : v.fontName;
    s.Name = const_cast<char*>("Default");
    s.FontName = name.data();
    s.FontSize = std::max(1, v.fontSize);
    s.PrimaryColour = v.fontColor;
    s.SecondaryColour = v.fontColor;
    s.OutlineColour = v.outlineColor;
    s.BackColour = 0x00000080;
    s.Bold = v.fontBlod ? 1 : 0;
    s.Italic = v.fontItalic ? 1 : 0;
    s.ScaleX = 1.0;
    s.ScaleY = 1.0;
    s.BorderStyle = 1;
    s.Outline = v.fontOutLine ? 2.0 : 0.0;
    s.Shadow = v.fontShadow;
    // The height position is the distance of the text from the bottom edge, in the script's
    // units (288 rows), so it reads the same at every picture size.
    s.Alignment = 2;
    s.MarginL = 20;
    s.MarginR = 20;
    s.MarginV = std::clamp(v.fontAlign, 0, 255);
    int bits = 0;
    if (style.setMask & CXSubtitleMaskFontName)
        bits |= ASS_OVERRIDE_BIT_FONT_NAME;
    if (style.setMask & CXSubtitleMaskFontSize)
        bits |= ASS_OVERRIDE_BIT_FONT_SIZE_FIELDS;
    if (style.setMask & (CXSubtitleMaskFontColor | CXSubtitleMaskOutlineColor))
        bits |= ASS_OVERRIDE_BIT_COLORS;
    if (style.setMask & (CXSubtitleMaskFontBlod | CXSubtitleMaskFontItalic))
        bits |= ASS_OVERRIDE_BIT_ATTRIBUTES;
    if (style.setMask & (CXSubtitleMaskFontOutLine | CXSubtitleMaskFontShadow))
        bits |= ASS_OVERRIDE_BIT_BORDER;
    if (style.setMask & CXSubtitleMaskFontAlign)
        bits |= ASS_OVERRIDE_BIT_MARGINS | ASS_OVERRIDE_BIT_ALIGNMENT;
    // libass takes a new override style in only when the override bits change: off, then on again.
    ass_set_selective_style_override_enabled(renderer, ASS_OVERRIDE_DEFAULT);
    ass_set_selective_style_override(renderer, &s);
    ass_set_selective_style_override_enabled(renderer, bits);
}

}  // namespace

SubtitleRenderer::~SubtitleRenderer()
{
    for (ass_renderer*& r : m_renderers)
        if (r)
            ass_renderer_done(r);
}

ass_renderer* SubtitleRenderer::rendererFor(int slot, SubtitleTracks& tracks)
{
    if (!m_renderers[slot]) {
        m_library = tracks.library();
        if (!m_library || !m_library->get())
            return nullptr;
        // Tracks and renderers of one library; the library stays while a renderer lives.
        m_renderers[slot] = tracks.takePreparedRenderer();
        if (!m_renderers[slot]) {
            m_renderers[slot] = ass_renderer_init(m_library->get());
            if (!m_renderers[slot])
                return nullptr;
            ass_set_fonts(m_renderers[slot], nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
        }
        // Glyphs and bitmaps kept between pictures stay within a few tens of megabytes.
        ass_set_cache_limits(m_renderers[slot], 2000, 48);
        m_styleVersion[slot] = 0;
    }
    return m_renderers[slot];
}

bool SubtitleRenderer::renderText(SubtitleTracks& tracks, const SubtitleTrack& track, uint64_t version, int slot,
                                  int64_t ms, std::vector<Piece>& out, bool& changed)
{
    ass_renderer* r = rendererFor(slot, tracks);
    if (!r)
        return false;
    // The events due now, as libass will pick them.
    int due = 0;
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < track.ass->n_events; ++i) {
        const ASS_Event& e = track.ass->events[i];
        if (e.Start <= ms && ms < e.Start + e.Duration) {
            ++due;
            hash = (hash ^ uint64_t(i)) * 1099511628211ull;
        }
    }
    const DroppedSet set{track.ass, hash, m_width, m_height, version};
    if (due > kMaxEventsPerFrame) {
        if (!m_toldMany)
            corvexLog("SubtitleRenderer, %d events due at once, more than %d: such a picture's subtitles are not drawn",
                      due, kMaxEventsPerFrame);
        m_toldMany = true;
        if (!(m_dropped[slot] == set)) {
            m_dropped[slot] = set;
            ++m_droppedSets;
        }
        return true;
    }
    if (m_dropped[slot] == set)
        return true;
    // Laid out left of a covered right strip; the text's size follows the height only.
    ass_set_frame_size(r, m_width - m_freeRight, m_height);
    if (m_styleVersion[slot] != version) {
        applyStyle(r, m_style);
        m_styleVersion[slot] = version;
    }
    int change = 0;
    const auto start = std::chrono::steady_clock::now();
    ASS_Image* images = ass_render_frame(r, track.ass, ms, &change);
    ++m_renders;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (took > m_budget) {
        if (!m_toldSlow)
            corvexLog("SubtitleRenderer, a picture's subtitles took %lld ms, more than %lld: such sets of events are not drawn",
                      static_cast<long long>(took.count()), static_cast<long long>(m_budget.count()));
        m_toldSlow = true;
        m_dropped[slot] = set;
        ++m_droppedSets;
        return true;
    }
    for (ASS_Image* img = images; img; img = img->next) {
        if (img->w <= 0 || img->h <= 0)
            continue;
        Piece p;
        p.x = img->dst_x;
        p.y = img->dst_y;
        p.width = img->w;
        p.height = img->h;
        p.mask = img->bitmap;
        p.stride = img->stride;
        p.colour = img->color;
        out.push_back(p);
    }
    if (change)
        changed = true;
    return true;
}

void SubtitleRenderer::collect(SubtitleTracks& tracks, const SubtitleTrack* selected, uint64_t version, int slot,
                               int64_t ms, std::vector<Piece>& out, bool& changed)
{
    const void* cue = nullptr;
    if (selected) {
        const SubtitleTrack& track = *selected;
        if (track.ass) {
            if (renderText(tracks, track, version, slot, ms, out, changed))
                cue = out.empty() ? nullptr : track.ass;
        } else if (track.bitmap) {
            auto it = std::upper_bound(track.cues.begin(), track.cues.end(), ms,
                                       [](int64_t t, const SubtitleBitmapCue& c) { return t < c.startMs; });
            if (it != track.cues.begin() && ms < std::prev(it)->endMs) {
                const SubtitleBitmapCue& c = *std::prev(it);
                cue = &c;
                const double sx = c.canvasWidth > 0 ? double(m_width) / c.canvasWidth : 1.0;
                const double sy = c.canvasHeight > 0 ? double(m_height) / c.canvasHeight : 1.0;
                for (const SubtitleBitmap& b : c.images) {
                    Piece p;
                    p.x = int(b.x * sx);
                    p.y = int(b.y * sy);
                    p.width = std::max(1, int(b.width * sx));
                    p.height = std::max(1, int(b.height * sy));
                    p.indexes = b.indexes.data();
                    p.palette = b.palette.data();
                    p.srcWidth = b.width;
                    p.srcHeight = b.height;
                    out.push_back(p);
                }
            }
        }
    }
    if (cue != m_cue[slot])
        changed = true;
    m_cue[slot] = cue;
}

bool SubtitleRenderer::compose(SubtitleTracks& tracks, int64_t pictureMs, int width, int height, bool& changed,
                               uint64_t* version, int belowPicture, int rightOfPicture)
{
    changed = false;
    if (width <= 0 || height <= 0)
        return false;
    const SubtitleSelection selection = tracks.selection();
    if (version)
        *version = selection.version;
    // The tracks' contents stay as they are until the image is made.
    std::unique_lock<std::timed_mutex> firstLock, secondLock;
    if (selection.first)
        firstLock = std::unique_lock<std::timed_mutex>(selection.first->lock);
    if (selection.second)
        secondLock = std::unique_lock<std::timed_mutex>(selection.second->lock);
    m_style = selection.style;
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        changed = true;
    }
    // At least half the height and a quarter of the width stay for the subtitles.
    const int freeBottom = std::clamp(selection.marginBottom - belowPicture, 0, height / 2);
    const int freeRight = std::clamp(selection.marginRight - rightOfPicture, 0, width * 3 / 4);
    if (freeBottom != m_freeBottom || freeRight != m_freeRight) {
        m_freeBottom = freeBottom;
        m_freeRight = freeRight;
        changed = true;
    }
    if (m_version != selection.version) {
        m_version = selection.version;
        changed = true;
    }
    // A positive delay shows each subtitle that much later.
    const int64_t ms = pictureMs - selection.delay;
    std::vector<Piece> first, second;
    collect(tracks, selection.first.get(), selection.version, 0, ms, first, changed);
    if (selection.second)
        collect(tracks, selection.second.get(), selection.version, 1, ms, second, changed);
    else
        m_cue[1] = nullptr;
    const bool shown = !first.empty() || !second.empty();
    if (shown != m_shown)
        changed = true;
    m_shown = shown;
    if (!shown || !changed)
        return shown;

    // The second subtitle stands above the first one.
    if (!first.empty() && !second.empty()) {
        int firstTop = INT_MAX, secondTop = INT_MAX, secondBottom = INT_MIN;
        for (const Piece& p : first)
            firstTop = std::min(firstTop, p.y);
        for (const Piece& p : second) {
            secondTop = std::min(secondTop, p.y);
            secondBottom = std::max(secondBottom, p.y + p.height);
        }
        const int gap = std::max(2, m_height / 60);
        if (secondBottom > firstTop - gap) {
            const int dy = std::max(firstTop - gap - secondBottom, -secondTop);
            for (Piece& p : second)
                p.y += dy;
        }
    }

    // Subtitles reaching into the covered strips move up and left, clear of them.
    {
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (const auto* list : {&first, &second})
            for (const Piece& p : *list) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x + p.width);
                maxY = std::max(maxY, p.y + p.height);
            }
        const int dx = maxX > m_width - m_freeRight ? std::max(m_width - m_freeRight - maxX, -std::max(0, minX)) : 0;
        const int dy = maxY > m_height - m_freeBottom ? std::max(m_height - m_freeBottom - maxY, -std::max(0, minY)) : 0;
        if (dx || dy)
            for (auto* list : {&first, &second})
                for (Piece& p : *list) {
                    p.x += dx;
                    p.y += dy;
                }
    }

    // Only the box around the pieces is composed and uploaded.
    int left = m_width, top = m_height, right = 0, bottom = 0;
    for (const auto* list : {&first, &second})
        for (const Piece& p : *list) {
            left = std::min(left, std::max(0, p.x));
            top = std::min(top, std::max(0, p.y));
            right = std::max(right, std::min(m_width, p.x + p.width));
            bottom = std::max(bottom, std::min(m_height, p.y + p.height));
        }
    if (right <= left || bottom <= top) {
        m_shown = false;
        return false;
    }
    m_boxX = left;
    m_boxY = top;
    m_boxWidth = right - left;
    m_boxHeight = bottom - top;
    m_bgra.assign(size_t(m_boxWidth) * m_boxHeight * 4, 0);
    auto draw = [&](const Piece& p) {
        const int x0 = std::max(left, p.x), y0 = std::max(top, p.y);
        const int x1 = std::min(right, p.x + p.width), y1 = std::min(bottom, p.y + p.height);
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = m_bgra.data() + size_t(y - top) * m_boxWidth * 4;
            for (int x = x0; x < x1; ++x) {
                if (p.mask) {
                    const int coverage = p.mask[(y - p.y) * p.stride + (x - p.x)];
                    const int alpha = coverage * (255 - int(p.colour & 0xFF)) / 255;
                    blend(row + (x - left) * 4, int(p.colour >> 24), int((p.colour >> 16) & 0xFF), int((p.colour >> 8) & 0xFF), alpha);
                } else {
                    const int sx = std::min(p.srcWidth - 1, (x - p.x) * p.srcWidth / p.width);
                    const int sy = std::min(p.srcHeight - 1, (y - p.y) * p.srcHeight / p.height);
                    const uint32_t argb = p.palette[p.indexes[size_t(sy) * p.srcWidth + sx]];
                    blend(row + (x - left) * 4, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
                }
            }
        }
    };
    for (const Piece& p : first)
        draw(p);
    for (const Piece& p : second)
        draw(p);
    return true;
}

}  // namespace Corvex
