#include "PictureCapture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PictureColour.h"
#include "VideoPresenter.h"
#include "orvane/FrameBuffer.h"

namespace Corvex {
namespace {

uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBE32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

bool nonEmptyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// HDR pictures to SDR, the same curve as the screen's shader: display light in units of SDR
// white, BT.2020 to BT.709 primaries, highlights rolled off above 80% of white, gamma 2.2.
void toneMapToSdr(CXImage& image, int transfer)
{
    float linear[256];
    for (int i = 0; i < 256; ++i) {
        const double e = i / 255.0;
        double l;
        if (transfer == 1) {
            const double p = std::pow(e, 1.0 / 78.84375);
            l = std::pow(std::max(p - 0.8359375, 0.0) / (18.8515625 - 18.6875 * p), 1.0 / 0.1593017578125) * 10000.0 / 203.0;
        } else {
            l = e <= 0.5 ? e * e / 3.0 : (std::exp((e - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
        }
        linear[i] = float(l);
    }
    uint8_t encode[4096];
    for (int i = 0; i < 4096; ++i)
        encode[i] = uint8_t(std::lround(std::pow(i / 4095.0, 1.0 / 2.2) * 255.0));
    const float m[9] = {1.6605f, -0.5876f, -0.0728f, -0.1246f, 1.1329f, -0.0083f, -0.0182f, -0.1006f, 1.1187f};
    const size_t pixels = size_t(image.width) * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &image.rgba[i * 4];
        float c[3] = {linear[p[0]], linear[p[1]], linear[p[2]]};
        if (transfer == 2) {
            // HLG's system gamma 1.2 at 1000 cd/m2.
            const float ys = std::max(0.2627f * c[0] + 0.6780f * c[1] + 0.0593f * c[2], 1e-6f);
            const float k = std::pow(ys, 0.2f) * (1000.f / 203.f);
            c[0] *= k, c[1] *= k, c[2] *= k;
        }
        float l[3];
        for (int r = 0; r < 3; ++r)
            l[r] = m[r * 3] * c[0] + m[r * 3 + 1] * c[1] + m[r * 3 + 2] * c[2];
        const float lum = std::max(0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2], 1e-6f);
        const float knee = 0.8f, over = std::max(lum - knee, 0.f);
        const float mapped = lum <= knee ? lum : knee + (1 - knee) * over / (over + (1 - knee));
        for (int r = 0; r < 3; ++r) {
            const float v = std::clamp(l[r] * mapped / lum, 0.f, 1.f);
            p[r] = encode[int(v * 4095.f + 0.5f)];
        }
    }
}

}  // namespace

namespace {

// A chroma plane read between its samples: (x, y) in samples of the plane, centre of sample i at i.
struct ChromaPlane {
    const uint8_t* data;
    int stride, step, width, height;
    int at(float x, float y) const
    {
        x = std::clamp(x, 0.f, float(width - 1));
        y = std::clamp(y, 0.f, float(height - 1));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const int fx = int((x - x0) * 256.f + 0.5f), fy = int((y - y0) * 256.f + 0.5f);
        const uint8_t* r0 = data + size_t(y0) * stride;
        const uint8_t* r1 = data + size_t(y1) * stride;
        const int top = r0[x0 * step] * (256 - fx) + r0[x1 * step] * fx;
        const int bottom = r1[x0 * step] * (256 - fx) + r1[x1 * step] * fx;
        return (top * (256 - fy) + bottom * fy + 32768) >> 16;
    }
};

// Linear-light conversion of an SDR picture's primaries to the display's, as the screen does.
void convertPrimaries(CXImage& image, const float m[9])
{
    float linear[256];
    for (int i = 0; i < 256; ++i)
        linear[i] = sdrToLinear(i / 255.f);
    uint8_t encode[4096];
    for (int i = 0; i < 4096; ++i)
        encode[i] = uint8_t(std::lround(std::clamp(linearToSdr(i / 4095.f), 0.f, 1.f) * 255.f));
    const size_t pixels = size_t(image.width) * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &image.rgba[i * 4];
        const float c[3] = {linear[p[0]], linear[p[1]], linear[p[2]]};
        for (int r = 0; r < 3; ++r) {
            const float v = std::clamp(m[r * 3] * c[0] + m[r * 3 + 1] * c[1] + m[r * 3 + 2] * c[2], 0.f, 1.f);
            p[r] = encode[int(v * 4095.f + 0.5f)];
        }
    }
}

}  // namespace

CXImage frameToRgba(zq::md::IVideoFrameBuffer* frame, int width, int height, int hdrTransfer, PictureColour* colourOut)
{
    CXImage image;
    ZQPixelBuffer* pb = wrapFrame(frame);
    if (!pb)
        return image;
    const int w = pb->width, h = pb->height;
    const int ow = width > 0 ? width : w, oh = height > 0 ? height : h;
    const int f = pb->format;
    if (w <= 0 || h <= 0 ||
        (f != ZQ_PIXEL_FORMAT_BGRA && f != ZQ_PIXEL_FORMAT_NV12 && f != ZQ_PIXEL_FORMAT_I420 &&
         f != ZQ_PIXEL_FORMAT_I422 && f != ZQ_PIXEL_FORMAT_I444)) {
        zq_pixel_buffer_release(pb);
        return image;
    }
    const bool uhd = hdrTransfer == 1 || hdrTransfer == 2;
    // The picture's own matrix, range and siting, as the screen's shader reads them.
    const PictureColour colour = pictureColour(*pb, uhd ? hdrTransfer : 0);
    if (colourOut)
        *colourOut = colour;
    // Coefficients in 1/256 steps on samples less their black level and chroma zero.
    int k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = int(std::lround(colour.m[i] * 256.f));
    const int lumaZero = int(std::lround(-colour.offset[0] * 255.f));
    const int chromaZero = int(std::lround(-colour.offset[1] * 255.f));
    image.width = ow;
    image.height = oh;
    image.rgba.resize(size_t(ow) * oh * 4);
    std::vector<int> xs(ow);
    for (int x = 0; x < ow; ++x)
        xs[x] = ow == w ? x : int((int64_t(x) * 2 + 1) * w / (int64_t(ow) * 2));
    ChromaPlane u{}, v{};
    if (f != ZQ_PIXEL_FORMAT_BGRA) {
        u = {pb->data[1], pb->stride[1], f == ZQ_PIXEL_FORMAT_NV12 ? 2 : 1, pb->plane_width[1], pb->plane_height[1]};
        v = f == ZQ_PIXEL_FORMAT_NV12 ? ChromaPlane{pb->data[1] + 1, pb->stride[1], 2, pb->plane_width[1], pb->plane_height[1]}
                                      : ChromaPlane{pb->data[2], pb->stride[2], 1, pb->plane_width[2], pb->plane_height[2]};
    }
    const float cxScale = u.width > 0 ? float(u.width) / w : 1.f, cyScale = u.height > 0 ? float(u.height) / h : 1.f;
    for (int y = 0; y < oh; ++y) {
        const int sy = oh == h ? y : int((int64_t(y) * 2 + 1) * h / (int64_t(oh) * 2));
        uint8_t* out = &image.rgba[size_t(y) * ow * 4];
        if (f == ZQ_PIXEL_FORMAT_BGRA) {
            const uint8_t* row = pb->data[0] + size_t(sy) * pb->stride[0];
            for (int x = 0; x < ow; ++x, out += 4) {
                const uint8_t* p = row + xs[x] * 4;
                out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
            }
            continue;
        }
        const uint8_t* rowY = pb->data[0] + size_t(sy) * pb->stride[0];
        const float cy = (sy + 0.5f) * cyScale - 0.5f + colour.chromaShift[1];
        for (int x = 0; x < ow; ++x, out += 4) {
            const int sx = xs[x];
            const float cx = (sx + 0.5f) * cxScale - 0.5f + colour.chromaShift[0];
            const int Y = rowY[sx] - lumaZero;
            const int U = u.at(cx, cy) - chromaZero;
            const int V = v.at(cx, cy) - chromaZero;
            out[0] = clamp8((k[0] * Y + k[1] * U + k[2] * V + 128) >> 8);
            out[1] = clamp8((k[3] * Y + k[4] * U + k[5] * V + 128) >> 8);
            out[2] = clamp8((k[6] * Y + k[7] * U + k[8] * V + 128) >> 8);
            out[3] = 255;
        }
    }
    zq_pixel_buffer_release(pb);
    if (uhd && f != ZQ_PIXEL_FORMAT_BGRA)
        toneMapToSdr(image, hdrTransfer);
    else if (colour.convertsPrimaries)
        convertPrimaries(image, colour.toDisplay);
    return image;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba)
        return false;
    std::vector<uint8_t> raw;
    const size_t stride = size_t(width) * 4;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba + y * stride, rgba + (y + 1) * stride);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    putBE32(ihdr, uint32_t(width));
    putBE32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string expandHome(const std::string& path)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + path.substr(1) : path;
}

std::string claimCapturePath(const std::string& requested)
{
    const std::string path = expandHome(requested);
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : std::string();
    for (int n = 0; n < 10000; ++n) {
        std::string candidate = n == 0 ? path : stem + "_" + std::to_string(n) + ext;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool writeFramePng(zq::md::IVideoFrameBuffer* frame, const PictureAdjust& adjust, const std::string& path,
                   int hdrTransfer)
{
    PictureColour colour;
    CXImage image = frameToRgba(frame, 0, 0, hdrTransfer, &colour);
    if (image.empty())
        return false;
    if (!adjust.neutralColour() || !adjust.neutralGeometry() || adjust.aspectNum > 0)
        image = adjustImage(image, adjust, colour.luma);
    return writePng(path, image.width, image.height, image.rgba.data()) && nonEmptyFile(path);
}

}  // namespace Corvex
