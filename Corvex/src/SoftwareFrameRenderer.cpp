#include "SoftwareFrameRenderer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ModuleLoader.h"
#include "PictureColour.h"
#include "YuvToBgra.h"

namespace Corvex {
namespace {

struct ScalerEntry {
    ScalePictureFn scale = nullptr;
    FreePictureScalerFn free = nullptr;
};

const ScalerEntry& scaler()
{
    static const ScalerEntry entry = [] {
        ScalerEntry e;
        if (void* handle = modules().orvaneHandle) {
            e.scale = reinterpret_cast<ScalePictureFn>(dlsym(handle, "ScalePicture"));
            e.free = reinterpret_cast<FreePictureScalerFn>(dlsym(handle, "FreePictureScaler"));
        }
        if (!e.scale || !e.free)
            e = ScalerEntry{};
        return e;
    }();
    return entry;
}

void fillBlack(const CXImageTarget& target, int x0, int y0, int x1, int y1)
{
    for (int y = std::max(y0, 0); y < std::min(y1, target.height); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(target.bits + size_t(y) * target.stride);
        std::fill(row + std::max(x0, 0), row + std::min(x1, target.width), 0xff000000u);
    }
}

}  // namespace

SoftwareFrameRenderer::~SoftwareFrameRenderer()
{
    if (m_scaler && scaler().free)
        scaler().free(m_scaler);
    zq_pixel_buffer_release(m_scaled);
}

bool SoftwareFrameRenderer::available() { return scaler().scale != nullptr; }

bool SoftwareFrameRenderer::handles(const ZQPixelBuffer& picture, [[maybe_unused]] const PictureAdjust& adjust,
                                    const RenderOptions& options)
{
    // Every picture setting is drawn here; in-between pictures need the picture before.
    if (!available() || options.interpolate)
        return false;
    switch (picture.format) {
    case ZQ_PIXEL_FORMAT_BGRA:
        return true;
    case ZQ_PIXEL_FORMAT_NV12:
    case ZQ_PIXEL_FORMAT_P010:
    case ZQ_PIXEL_FORMAT_I420:
    case ZQ_PIXEL_FORMAT_I420P10LE:
    case ZQ_PIXEL_FORMAT_I422:
    case ZQ_PIXEL_FORMAT_I444:
        break;
    default:
        return false;
    }
    // Tone mapping and a change of primaries are the shader's.
    const int tone = options.hdrOutput ? 0 : std::clamp(options.hdrTransfer, 0, 2);
    return tone == 0 && !pictureColour(picture, 0).convertsPrimaries;
}

bool SoftwareFrameRenderer::drawPicture(const ZQPixelBuffer& picture, uint8_t* corner, int stride, int width,
                                        int height)
{
    if (m_adjust.neutralGeometry()) {
        if (!scalePicture(picture, corner, stride, width, height))
            return false;
    } else {
        // Turned or mirrored: the picture is scaled as it stands, then each shown pixel is taken from its place.
        const bool turned = m_adjust.swapsSides();
        const int sw = turned ? height : width, sh = turned ? width : height;
        m_turned.resize(size_t(sw) * sh);
        if (!scalePicture(picture, reinterpret_cast<uint8_t*>(m_turned.data()), sw * 4, sw, sh))
            return false;
        // The source points of the shown rectangle's corners give the column and row steps, each 0 or 1 either way.
        float s00 = 0, t00 = 0, s10 = 0, t10 = 0, s01 = 0, t01 = 0;
        sourcePoint(m_adjust, 0.f, 0.f, s00, t00);
        sourcePoint(m_adjust, 1.f, 0.f, s10, t10);
        sourcePoint(m_adjust, 0.f, 1.f, s01, t01);
        const int colAcross = int(std::lround(s10 - s00)), colDown = int(std::lround(s01 - s00));
        const int rowAcross = int(std::lround(t10 - t00)), rowDown = int(std::lround(t01 - t00));
        const int col0 = s00 > 0.5f ? sw - 1 : 0, row0 = t00 > 0.5f ? sh - 1 : 0;
        for (int y = 0; y < height; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(corner + ptrdiff_t(y) * stride);
            int col = col0 + colDown * y, row = row0 + rowDown * y;
            for (int x = 0; x < width; ++x, col += colAcross, row += rowAcross)
                out[x] = m_turned[size_t(row) * sw + col];
        }
    }
    if (!m_adjust.neutralColour()) {
        float change[9];
        colourMatrix(m_adjust, change, pictureColour(picture, 0).luma);
        changeColours(corner, stride, width, height, change);
    }
    return true;
}

bool SoftwareFrameRenderer::scalePicture(const ZQPixelBuffer& picture, uint8_t* corner, int stride, int width,
                                         int height)
{
    if (picture.format == ZQ_PIXEL_FORMAT_BGRA) {
        // Scaled straight into the target's rectangle.
        ZQPixelBuffer rect{};
        rect.struct_size = sizeof rect;
        rect.format = ZQ_PIXEL_FORMAT_BGRA;
        rect.width = width;
        rect.height = height;
        rect.plane_count = 1;
        rect.data[0] = corner;
        rect.stride[0] = stride;
        rect.plane_width[0] = width;
        rect.plane_height[0] = height;
        if (scaler().scale(&m_scaler, &picture, &rect) != 0)
            return false;
        // The picture's own alpha is not shown: the screen's shader draws it opaque too.
        for (int y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(corner + ptrdiff_t(y) * stride);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
        return true;
    }
    // Chroma keeps its layout at the shown size; deeper samples become 8-bit ones.
    const bool halved = picture.format == ZQ_PIXEL_FORMAT_I420 || picture.format == ZQ_PIXEL_FORMAT_I420P10LE ||
                        picture.format == ZQ_PIXEL_FORMAT_NV12 || picture.format == ZQ_PIXEL_FORMAT_P010;
    const int32_t format = halved                                      ? ZQ_PIXEL_FORMAT_I420
                           : picture.format == ZQ_PIXEL_FORMAT_I422 ? ZQ_PIXEL_FORMAT_I422
                                                                     : ZQ_PIXEL_FORMAT_I444;
    ZQPixelBuffer tags = picture;
    tags.format = format;
    PictureColour colour = pictureColour(tags, 0);
    const ZQPixelBuffer* planes = &picture;
    if (picture.format != format || picture.width != width || picture.height != height) {
        if (!m_scaled || m_scaled->format != format || m_scaled->width != width || m_scaled->height != height) {
            zq_pixel_buffer_release(m_scaled);
            m_scaled = zq_pixel_buffer_create_cpu(format, width, height);
            if (!m_scaled)
                return false;
        }
        if (scaler().scale(&m_scaler, &picture, m_scaled) != 0)
            return false;
        planes = m_scaled;
        // The scaler centres chroma on its samples whatever the picture's siting.
        colour.chromaShift[0] = colour.chromaShift[1] = 0;
    }
    return yuvToBgra(*planes, colour, corner, stride);
}

bool SoftwareFrameRenderer::draw(const ZQPixelBuffer* picture, int64_t ptsMs, const CXImageTarget& target)
{
    if (!target.bits || target.width <= 0 || target.height <= 0 || target.stride < target.width * 4)
        return false;
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        fillBlack(target, 0, 0, target.width, target.height);
        return picture == nullptr;
    }
    double sx = 1.0, sy = 1.0;
    letterBox(m_adjust, picture->width, picture->height, target.width, target.height, sx, sy);
    const int width = std::max(1, int(std::lround(sx * target.width)));
    const int height = std::max(1, int(std::lround(sy * target.height)));
    const int x0 = (target.width - width) / 2, y0 = (target.height - height) / 2;
    // The bars around the picture, as the GL path clears them.
    fillBlack(target, 0, 0, target.width, y0);
    fillBlack(target, 0, y0 + height, target.width, target.height);
    fillBlack(target, 0, y0, x0, y0 + height);
    fillBlack(target, x0 + width, y0, target.width, y0 + height);
    uint8_t* corner = target.bits + size_t(y0) * target.stride + size_t(x0) * 4;
    if (!drawPicture(*picture, corner, target.stride, width, height)) {
        fillBlack(target, x0, y0, x0 + width, y0 + height);
        return false;
    }
    if (m_subtitles)
        m_overlay.drawInto(target, m_subtitles, ptsMs, sx, sy);
    return true;
}

}  // namespace Corvex
