// The colour description of a decoded picture as its stream declares it, and swscale
// conversions to RGB that use it (an untagged picture: BT.601 below 720 lines, BT.709 from there).
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "orvane/FrameColour.h"

inline zq::md::FrameColour FrameColourOf(const AVFrame* f)
{
    zq::md::FrameColour c;
    c.matrix = f->colorspace;
    c.range = f->color_range;
    // The JPEG pixel formats are full range whatever the stream says.
    if (c.range == AVCOL_RANGE_UNSPECIFIED &&
        (f->format == AV_PIX_FMT_YUVJ420P || f->format == AV_PIX_FMT_YUVJ422P || f->format == AV_PIX_FMT_YUVJ444P))
        c.range = AVCOL_RANGE_JPEG;
    c.primaries = f->color_primaries;
    c.transfer = f->color_trc;
    c.chromaLocation = f->chroma_location;
    return c;
}

// Where a chroma location puts chroma samples: on the left luma column, on the top or the bottom luma row
// (none of them: centred).
struct ChromaSiting {
    bool left = false, top = false, bottom = false;
};

inline ChromaSiting ChromaSitingOf(int location)
{
    ChromaSiting s;
    s.left = location == AVCHROMA_LOC_LEFT || location == AVCHROMA_LOC_TOPLEFT || location == AVCHROMA_LOC_BOTTOMLEFT;
    s.top = location == AVCHROMA_LOC_TOP || location == AVCHROMA_LOC_TOPLEFT;
    s.bottom = location == AVCHROMA_LOC_BOTTOM || location == AVCHROMA_LOC_BOTTOMLEFT;
    return s;
}

// The description of the picture once swscale has made 8-bit 4:2:0 of it: RGB comes out as BT.601
// at video levels, JPEG formats at video levels, and chroma is centred along an axis it resampled.
inline zq::md::FrameColour FrameColourAfterScalingTo420(const AVFrame* f)
{
    zq::md::FrameColour c = FrameColourOf(f);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    if (!d)
        return c;
    if (d->flags & AV_PIX_FMT_FLAG_RGB) {
        c.matrix = AVCOL_SPC_SMPTE170M;
        c.range = AVCOL_RANGE_MPEG;
        c.chromaLocation = AVCHROMA_LOC_CENTER;
        return c;
    }
    if (f->format == AV_PIX_FMT_YUVJ411P || f->format == AV_PIX_FMT_YUVJ440P)
        c.range = AVCOL_RANGE_MPEG;
    const int loc = c.chromaLocation;
    const ChromaSiting siting = ChromaSitingOf(loc);
    const bool left = d->log2_chroma_w == 1 && siting.left;
    const bool top = d->log2_chroma_h == 1 && siting.top;
    const bool bottom = d->log2_chroma_h == 1 && siting.bottom;
    if (loc != AVCHROMA_LOC_UNSPECIFIED)
        c.chromaLocation = top ? (left ? AVCHROMA_LOC_TOPLEFT : AVCHROMA_LOC_TOP)
                           : bottom ? (left ? AVCHROMA_LOC_BOTTOMLEFT : AVCHROMA_LOC_BOTTOM)
                                    : (left ? AVCHROMA_LOC_LEFT : AVCHROMA_LOC_CENTER);
    return c;
}

// Sets the source matrix and range of a YUV-to-RGB conversion from the picture's tags.
inline void UseFrameColour(SwsContext* context, const AVFrame* f)
{
    if (!context)
        return;
    int space = SWS_CS_ITU601;
    switch (f->colorspace) {
    case AVCOL_SPC_BT709: space = SWS_CS_ITU709; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: space = SWS_CS_BT2020; break;
    case AVCOL_SPC_SMPTE240M: space = SWS_CS_SMPTE240M; break;
    case AVCOL_SPC_FCC: space = SWS_CS_FCC; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: space = SWS_CS_ITU601; break;
    default: space = f->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601; break;
    }
    const bool full = FrameColourOf(f).range == AVCOL_RANGE_JPEG;
    int *sourceTable = nullptr, *table = nullptr;
    int sourceRange = 0, range = 0, brightness = 0, contrast = 1 << 16, saturation = 1 << 16;
    if (sws_getColorspaceDetails(context, &sourceTable, &sourceRange, &table, &range, &brightness, &contrast,
                                 &saturation) < 0)
        return;
    sws_setColorspaceDetails(context, sws_getCoefficients(space), full ? 1 : 0, table, range, brightness, contrast,
                             saturation);
}
