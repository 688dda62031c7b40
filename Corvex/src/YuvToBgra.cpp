#include "YuvToBgra.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Corvex {
namespace {

// The matrix in 1/8192 steps, the offsets in whole levels: RGB = k * (sample + offset) / 8192.
struct Coefficients {
    int k[9];
    int offset[3];
    bool fits16 = true;  // every coefficient fits the 16-bit lanes of the vector path
};

Coefficients coefficientsOf(const PictureColour& colour)
{
    Coefficients c{};
    for (int i = 0; i < 9; ++i) {
        c.k[i] = int(std::lround(colour.m[i] * 8192.f));
        c.fits16 = c.fits16 && std::abs(c.k[i]) <= 32767;
    }
    for (int i = 0; i < 3; ++i)
        c.offset[i] = int(std::lround(colour.offset[i] * 255.f));
    return c;
}

inline uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Samples are carried in 1/64 steps: a chroma sample read between two is kept to that precision.
constexpr int kSteps = 64;

void rowScalar(const Coefficients& c, const uint8_t* y, const int16_t* u, const int16_t* v, int from, int width,
               uint8_t* out)
{
    for (int x = from; x < width; ++x) {
        // 64-bit sums: a strong colour change makes coefficients too large for 32.
        const int64_t Y = (y[x] + c.offset[0]) * kSteps, U = u[x] + c.offset[1] * kSteps, V = v[x] + c.offset[2] * kSteps;
        uint8_t* p = out + size_t(x) * 4;
        constexpr int64_t half = 1 << 18;
        p[0] = clamp8(int((c.k[6] * Y + c.k[7] * U + c.k[8] * V + half) >> 19));
        p[1] = clamp8(int((c.k[3] * Y + c.k[4] * U + c.k[5] * V + half) >> 19));
        p[2] = clamp8(int((c.k[0] * Y + c.k[1] * U + c.k[2] * V + half) >> 19));
        p[3] = 255;
    }
}

// A chroma row at full width, in 1/64 steps: chroma as wide as the picture is copied, half as wide is
// read between its samples (centred, or sited on the even pixels), any other width by the general rule.
class ChromaRow {
public:
    ChromaRow(int width, int chromaWidth, float shift) : m_width(width), m_chromaWidth(chromaWidth)
    {
        m_mixed.resize(size_t(chromaWidth) + 16);
        m_row.resize(size_t(width) + 8);
        if (chromaWidth == (width + 1) / 2 && (shift == 0.f || shift == 0.25f)) {
            m_kind = shift == 0.f ? Kind::HalfCentred : Kind::HalfLeft;
            return;
        }
        if (chromaWidth == width && shift == 0.f) {
            m_kind = Kind::Same;
            return;
        }
        m_kind = Kind::General;
        m_left.resize(width);
        m_right.resize(width);
        m_weight.resize(width);
        for (int x = 0; x < width; ++x) {
            const double at = (x + 0.5) * chromaWidth / width - 0.5 + shift;
            const int i = int(std::floor(at));
            m_left[x] = std::clamp(i, 0, chromaWidth - 1);
            m_right[x] = std::clamp(i + 1, 0, chromaWidth - 1);
            m_weight[x] = int(std::lround((at - i) * 256));
        }
    }

    // The row between chroma rows a and b, b weighing w / 256.
    const int16_t* make(const uint8_t* a, const uint8_t* b, int w)
    {
        int16_t* mixed = m_mixed.data() + 1;  // one sample of margin on the left
        mixRows(a, b, w, mixed);
        mixed[-1] = mixed[0];
        for (int i = m_chromaWidth; i < m_chromaWidth + 8; ++i)
            mixed[i] = mixed[m_chromaWidth - 1];
        int16_t* out = m_row.data();
        switch (m_kind) {
        case Kind::Same:
            return mixed;
        case Kind::HalfCentred:
        case Kind::HalfLeft:
            widen(mixed, out);
            return out;
        case Kind::General:
            for (int x = 0; x < m_width; ++x)
                out[x] = int16_t((mixed[m_left[x]] * (256 - m_weight[x]) + mixed[m_right[x]] * m_weight[x] + 128) >> 8);
            return out;
        }
        return out;
    }

private:
    enum class Kind { Same, HalfCentred, HalfLeft, General };

    void mixRows(const uint8_t* a, const uint8_t* b, int w, int16_t* out)
    {
        int i = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i wa = _mm_set1_epi16(int16_t(256 - w)), wb = _mm_set1_epi16(int16_t(w)), two = _mm_set1_epi16(2);
        for (; i + 8 <= m_chromaWidth; i += 8) {
            const __m128i pa = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), zero);
            const __m128i pb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), zero);
            // 255 * 256 does not fit a signed lane but does an unsigned one: add, then shift logically.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(pa, wa), _mm_mullo_epi16(pb, wb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_srli_epi16(_mm_add_epi16(sum, two), 2));
        }
#endif
        for (; i < m_chromaWidth; ++i)
            out[i] = int16_t((a[i] * (256 - w) + b[i] * w + 2) >> 2);
    }

    // Two pixels per chroma sample: centred, the even pixel takes a quarter of the sample before and the odd
    // one a quarter of the sample after; sited on the even pixel, the odd one lies halfway to the next.
    void widen(const int16_t* mixed, int16_t* out)
    {
        const bool centred = m_kind == Kind::HalfCentred;
        const int pairs = (m_width + 1) / 2;
        int i = 0;
#ifdef __SSE2__
        // Samples in 1/64 steps are below 2^14: averages of unsigned lanes never overflow, where three times
        // a sample would.
        for (; i + 4 <= pairs; i += 4) {
            const __m128i before = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + i - 1));
            const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + i));
            const __m128i after = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + i + 1));
            __m128i even, odd;
            if (centred) {
                even = _mm_avg_epu16(_mm_avg_epu16(before, at), at);
                odd = _mm_avg_epu16(_mm_avg_epu16(after, at), at);
            } else {
                even = at;
                odd = _mm_avg_epu16(at, after);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(even, odd));
        }
#endif
        for (; i < pairs; ++i) {
            if (centred) {
                out[2 * i] = int16_t((mixed[i - 1] + 3 * mixed[i] + 2) >> 2);
                out[2 * i + 1] = int16_t((3 * mixed[i] + mixed[i + 1] + 2) >> 2);
            } else {
                out[2 * i] = mixed[i];
                out[2 * i + 1] = int16_t((mixed[i] + mixed[i + 1] + 1) >> 1);
            }
        }
    }

    int m_width, m_chromaWidth;
    Kind m_kind = Kind::General;
    std::vector<int16_t> m_mixed, m_row;
    std::vector<int> m_left, m_right, m_weight;
};

#ifdef __SSE2__
// Eight pixels at a time: samples in 1/64 steps times coefficients in 1/8192 steps keep the high half of
// the product in 1/8 steps, so the three terms together stay within half a level of the exact sum.
int rowVector(const Coefficients& c, const uint8_t* y, const int16_t* u, const int16_t* v, int width, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i offY = _mm_set1_epi16(int16_t(c.offset[0])), offU = _mm_set1_epi16(int16_t(c.offset[1] * kSteps)),
                  offV = _mm_set1_epi16(int16_t(c.offset[2] * kSteps));
    __m128i k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = _mm_set1_epi16(int16_t(c.k[i]));
    // Half a level, and one eighth for the two or three products that each lose up to an eighth.
    const __m128i half = _mm_set1_epi16(5);
    const __m128i opaque = _mm_set1_epi8(char(0xff));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i ys = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x));
        const __m128i Y = _mm_slli_epi16(_mm_add_epi16(_mm_unpacklo_epi8(ys, zero), offY), 6);
        const __m128i U = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x)), offU);
        const __m128i V = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x)), offV);
        auto channel = [&](int row) {
            __m128i sum = _mm_add_epi16(_mm_mulhi_epi16(Y, k[row * 3]), _mm_mulhi_epi16(U, k[row * 3 + 1]));
            sum = _mm_add_epi16(sum, _mm_mulhi_epi16(V, k[row * 3 + 2]));
            return _mm_srai_epi16(_mm_add_epi16(sum, half), 3);
        };
        const __m128i r = _mm_packus_epi16(channel(0), zero);
        const __m128i g = _mm_packus_epi16(channel(1), zero);
        const __m128i b = _mm_packus_epi16(channel(2), zero);
        const __m128i bg = _mm_unpacklo_epi8(b, g);
        const __m128i ra = _mm_unpacklo_epi8(r, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4 + 16), _mm_unpackhi_epi16(bg, ra));
    }
    return x;
}
#endif

}  // namespace

bool yuvToBgra(const ZQPixelBuffer& planes, const PictureColour& colour, uint8_t* out, int stride)
{
    const int f = planes.format;
    if ((f != ZQ_PIXEL_FORMAT_I420 && f != ZQ_PIXEL_FORMAT_I422 && f != ZQ_PIXEL_FORMAT_I444) || planes.plane_count < 3 ||
        !out || planes.width <= 0 || planes.height <= 0 || planes.plane_width[1] <= 0 || planes.plane_height[1] <= 0 ||
        planes.plane_width[2] != planes.plane_width[1] || planes.plane_height[2] != planes.plane_height[1])
        return false;
    const Coefficients c = coefficientsOf(colour);
    const int width = planes.width, height = planes.height;
    const int chromaWidth = planes.plane_width[1], chromaHeight = planes.plane_height[1];
    // Chroma is read between its samples at each pixel's place, as the screen's shader samples it.
    ChromaRow rowU(width, chromaWidth, colour.chromaShift[0]), rowV(width, chromaWidth, colour.chromaShift[0]);
    for (int row = 0; row < height; ++row) {
        const double at = (row + 0.5) * chromaHeight / height - 0.5 + colour.chromaShift[1];
        const int i = int(std::floor(at));
        const int w = int(std::lround((at - i) * 256));
        const size_t top = size_t(std::clamp(i, 0, chromaHeight - 1));
        const size_t bottom = size_t(std::clamp(i + 1, 0, chromaHeight - 1));
        const int16_t* u = rowU.make(planes.data[1] + top * planes.stride[1], planes.data[1] + bottom * planes.stride[1], w);
        const int16_t* v = rowV.make(planes.data[2] + top * planes.stride[2], planes.data[2] + bottom * planes.stride[2], w);
        const uint8_t* y = planes.data[0] + size_t(row) * planes.stride[0];
        uint8_t* line = out + ptrdiff_t(row) * stride;
        int done = 0;
#ifdef __SSE2__
        // A sample plus its offset, in 1/64 steps, must stay within 16 bits: 8-bit samples always do.
        if (c.fits16)
            done = rowVector(c, y, u, v, width, line);
#endif
        rowScalar(c, y, u, v, done, width, line);
    }
    return true;
}

void changeColours(uint8_t* bgra, int stride, int width, int height, const float m[9])
{
    if (!bgra || width <= 0 || height <= 0)
        return;
    // out[r] = sum over k of m[r][k] * in[k]: nine tables of each input level's share, in 1/64 steps.
    std::vector<int32_t> share(size_t(9) * 256);
    for (int e = 0; e < 9; ++e)
        for (int level = 0; level < 256; ++level)
            share[size_t(e) * 256 + level] = int32_t(std::lround(m[e] * level * 64.f));
    const int32_t* t = share.data();
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bgra + ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            const int r = p[2], g = p[1], b = p[0];
            const int nr = (t[r] + t[256 + g] + t[512 + b] + 32) >> 6;
            const int ng = (t[768 + r] + t[1024 + g] + t[1280 + b] + 32) >> 6;
            const int nb = (t[1536 + r] + t[1792 + g] + t[2048 + b] + 32) >> 6;
            p[0] = clamp8(nb), p[1] = clamp8(ng), p[2] = clamp8(nr);
        }
    }
}

}  // namespace Corvex
