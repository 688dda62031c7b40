#include "PictureAdjust.h"

#include <algorithm>
#include <cmath>

namespace Corvex {

bool PictureAdjust::applyRotate(int32_t degrees, int32_t axis)
{
    if (axis == 3) {
        int d = ((degrees % 360) + 360) % 360;
        if (d % 90 != 0)
            return false;
        rotation = d;
        return true;
    }
    if ((axis == 1 || axis == 2) && (degrees == 0 || degrees == 180)) {
        (axis == 1 ? mirrorHorizontal : mirrorVertical) = degrees == 180;
        return true;
    }
    return false;
}

void colourMatrix(const PictureAdjust& a, float m[9], const float* luma)
{
    // The grey axis that hue turns around and saturation pulls toward: the picture's own luma.
    const float lr = luma ? luma[0] : 0.2126f, lg = luma ? luma[1] : 0.7152f, lb = luma ? luma[2] : 0.0722f;
    const float sat = std::clamp(a.saturation, 0, 100) / 50.f;
    const float val = std::clamp(a.value, 0, 100) / 50.f;
    const float angle = (std::clamp(a.hue, 0, 100) - 50) / 50.f * float(M_PI);
    const float c = std::cos(angle), s = std::sin(angle);
    // Hue turn that keeps luma (the usual luminance-preserving rotation).
    const float hue[9] = {
        lr + c * (1 - lr) + s * (-lr),      lg + c * (-lg) + s * (-lg),      lb + c * (-lb) + s * (1 - lb),
        lr + c * (-lr) + s * 0.143f,        lg + c * (1 - lg) + s * 0.140f,  lb + c * (-lb) + s * (-0.283f),
        lr + c * (-lr) + s * (-(1 - lr)),   lg + c * (-lg) + s * lg,         lb + c * (1 - lb) + s * lb,
    };
    const float satM[9] = {
        lr * (1 - sat) + sat, lg * (1 - sat),       lb * (1 - sat),
        lr * (1 - sat),       lg * (1 - sat) + sat, lb * (1 - sat),
        lr * (1 - sat),       lg * (1 - sat),       lb * (1 - sat) + sat,
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            float sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += satM[r * 3 + j] * hue[j * 3 + k];
            m[r * 3 + k] = sum * val;
        }
}

void sourcePoint(const PictureAdjust& a, float u, float v, float& s, float& t)
{
    float x = u, y = v;
    switch (a.rotation) {
    case 90: x = v, y = 1 - u; break;
    case 180: x = 1 - u, y = 1 - v; break;
    case 270: x = 1 - v, y = u; break;
    default: break;
    }
    s = a.mirrorHorizontal ? 1 - x : x;
    t = a.mirrorVertical ? 1 - y : y;
}

CXImage adjustImage(const CXImage& src, const PictureAdjust& a, const float* luma)
{
    if (src.empty())
        return src;
    int w = a.swapsSides() ? src.height : src.width;
    int h = a.swapsSides() ? src.width : src.height;
    if (a.aspectNum > 0 && a.aspectDen > 0)
        w = std::max(1, int(std::lround(double(h) * a.aspectNum / a.aspectDen)));
    const int rw = a.swapsSides() ? src.height : src.width;  // width before the aspect stretch
    CXImage out;
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    float m[9];
    colourMatrix(a, m, luma);
    const bool colour = !a.neutralColour();
    // Integer matrix in 1/1024 steps keeps the loop cheap on full-size pictures.
    int mi[9];
    for (int i = 0; i < 9; ++i)
        mi[i] = int(std::lround(m[i] * 1024));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int ux = rw == w ? x : int(int64_t(x) * rw / w);
            float s, t;
            sourcePoint(a, (ux + 0.5f) / rw, (y + 0.5f) / h, s, t);
            int sx = std::clamp(int(s * src.width), 0, src.width - 1);
            int sy = std::clamp(int(t * src.height), 0, src.height - 1);
            const uint8_t* p = &src.rgba[(size_t(sy) * src.width + sx) * 4];
            uint8_t* o = &out.rgba[(size_t(y) * w + x) * 4];
            if (colour) {
                for (int r = 0; r < 3; ++r) {
                    int v = (mi[r * 3] * p[0] + mi[r * 3 + 1] * p[1] + mi[r * 3 + 2] * p[2] + 512) >> 10;
                    o[r] = uint8_t(std::clamp(v, 0, 255));
                }
            } else {
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            }
            o[3] = 255;
        }
    }
    return out;
}

void letterBox(const PictureAdjust& adjust, int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
               double& sx, double& sy)
{
    sx = sy = 1.0;
    if (pictureWidth <= 0 || pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return;
    double pictureAspect = double(pictureWidth) / pictureHeight;
    if (adjust.swapsSides())
        pictureAspect = 1.0 / pictureAspect;
    if (adjust.aspectNum > 0 && adjust.aspectDen > 0)
        pictureAspect = double(adjust.aspectNum) / adjust.aspectDen;
    const double viewAspect = double(viewWidth) / viewHeight;
    if (pictureAspect > viewAspect)
        sy = viewAspect / pictureAspect;
    else
        sx = pictureAspect / viewAspect;
}

}  // namespace Corvex
