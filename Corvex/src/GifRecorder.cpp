#include "GifRecorder.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Corvex/AppleLogger.h"
#include "PictureCapture.h"
#include "orvane/FrameBuffer.h"

namespace Corvex {
namespace {

constexpr int kBins = 32768;  // 5 bits per channel

int binOf(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

const uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Bits of variable-length codes packed low bit first into sub-blocks of at most 255 bytes.
class CodeSink {
public:
    explicit CodeSink(std::vector<uint8_t>& out) : m_out(out) {}
    void put(uint32_t code, int bits)
    {
        m_acc |= code << m_count;
        m_count += bits;
        while (m_count >= 8) {
            byte(uint8_t(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        if (m_count > 0)
            byte(uint8_t(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
        if (!m_block.empty())
            flushBlock();
        m_out.push_back(0);
    }

private:
    void byte(uint8_t b)
    {
        m_block.push_back(b);
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        m_out.push_back(uint8_t(m_block.size()));
        m_out.insert(m_out.end(), m_block.begin(), m_block.end());
        m_block.clear();
    }
    std::vector<uint8_t>& m_out;
    std::vector<uint8_t> m_block;
    uint32_t m_acc = 0;
    int m_count = 0;
};

// LZW of 8-bit indexes as GIF wants it; the dictionary is a hash of (prefix code, byte).
void lzwEncode(const std::vector<uint8_t>& indexes, std::vector<uint8_t>& out)
{
    constexpr int kClear = 256, kEnd = 257, kHash = 1 << 14;
    std::vector<int32_t> keys(kHash), codes(kHash);
    auto reset = [&] { std::fill(keys.begin(), keys.end(), -1); };
    reset();
    CodeSink sink(out);
    int codeSize = 9, maxCode = kEnd;
    sink.put(kClear, codeSize);
    if (indexes.empty()) {
        sink.put(kEnd, codeSize);
        sink.finish();
        return;
    }
    int prefix = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const int c = indexes[i];
        const int32_t key = prefix << 8 | c;
        uint32_t h = (uint32_t(key) * 2654435761u) >> 18;
        while (keys[h] != -1 && keys[h] != key)
            h = (h + 1) & (kHash - 1);
        if (keys[h] == key) {
            prefix = codes[h];
            continue;
        }
        sink.put(uint32_t(prefix), codeSize);
        keys[h] = key;
        codes[h] = ++maxCode;
        if (maxCode >= (1 << codeSize))
            ++codeSize;
        if (maxCode == 4095) {
            sink.put(kClear, codeSize);
            reset();
            codeSize = 9;
            maxCode = kEnd;
        }
        prefix = c;
    }
    sink.put(uint32_t(prefix), codeSize);
    sink.put(kEnd, codeSize);
    sink.finish();
}

void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

// ------------------------------------------------------------------ palette

void GifPalette::build(const CXImage& picture)
{
    struct Bin {
        double r = 0, g = 0, b = 0;
        int64_t n = 0;
    };
    std::vector<Bin> bins(kBins);
    const size_t pixels = size_t(picture.width) * picture.height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        Bin& bin = bins[binOf(p[0], p[1], p[2])];
        bin.r += p[0], bin.g += p[1], bin.b += p[2];
        ++bin.n;
    }
    std::vector<int> used;
    for (int i = 0; i < kBins; ++i)
        if (bins[i].n)
            used.push_back(i);
    // Median cut: the box with the widest channel range (weighted by its pixels) splits at its
    // pixel median until there are 256 boxes or nothing left to split.
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes;
    if (!used.empty())
        boxes.push_back({0, used.size()});
    auto channel = [](int bin, int c) { return c == 0 ? bin >> 10 : c == 1 ? (bin >> 5) & 31 : bin & 31; };
    while (boxes.size() < 256) {
        int best = -1, bestAxis = 0;
        double bestScore = 0;
        for (size_t k = 0; k < boxes.size(); ++k) {
            const Box& box = boxes[k];
            if (box.end - box.begin < 2)
                continue;
            int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
            int64_t n = 0;
            for (size_t i = box.begin; i < box.end; ++i) {
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], channel(used[i], c));
                    hi[c] = std::max(hi[c], channel(used[i], c));
                }
                n += bins[used[i]].n;
            }
            // Green counts most to the eye, blue least.
            const double weight[3] = {1.0, 1.2, 0.8};
            for (int c = 0; c < 3; ++c) {
                double score = (hi[c] - lo[c]) * weight[c] * std::sqrt(double(n));
                if (hi[c] > lo[c] && score > bestScore) {
                    bestScore = score;
                    best = int(k);
                    bestAxis = c;
                }
            }
        }
        if (best < 0)
            break;
        Box box = boxes[best];
        std::sort(used.begin() + box.begin, used.begin() + box.end,
                  [&](int a, int b) { return channel(a, bestAxis) < channel(b, bestAxis); });
        int64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += bins[used[i]].n;
        int64_t run = 0;
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            run += bins[used[i]].n;
            cut = i + 1;
            if (run * 2 >= total)
                break;
        }
        boxes[best] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    m_rgb.assign(256 * 3, 0);
    for (size_t k = 0; k < boxes.size(); ++k) {
        double r = 0, g = 0, b = 0;
        int64_t n = 0;
        for (size_t i = boxes[k].begin; i < boxes[k].end; ++i) {
            const Bin& bin = bins[used[i]];
            r += bin.r, g += bin.g, b += bin.b, n += bin.n;
        }
        if (n) {
            m_rgb[k * 3] = uint8_t(std::lround(r / n));
            m_rgb[k * 3 + 1] = uint8_t(std::lround(g / n));
            m_rgb[k * 3 + 2] = uint8_t(std::lround(b / n));
        }
    }
    const int colours = std::max<int>(1, int(boxes.size()));
    // Every 5-bit colour to its nearest palette entry, once per GIF.
    m_lookup.assign(kBins, 0);
    for (int bin = 0; bin < kBins; ++bin) {
        const int r = (bin >> 10) * 8 + 4, g = ((bin >> 5) & 31) * 8 + 4, b = (bin & 31) * 8 + 4;
        int bestIndex = 0, bestDistance = INT32_MAX;
        for (int k = 0; k < colours; ++k) {
            const int dr = r - m_rgb[k * 3], dg = g - m_rgb[k * 3 + 1], db = b - m_rgb[k * 3 + 2];
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                bestIndex = k;
            }
        }
        m_lookup[bin] = uint8_t(bestIndex);
    }
}

void GifPalette::map(const CXImage& picture, std::vector<uint8_t>& indexes) const
{
    indexes.resize(size_t(picture.width) * picture.height);
    if (m_lookup.empty()) {
        std::fill(indexes.begin(), indexes.end(), 0);
        return;
    }
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* p = &picture.rgba[size_t(y) * picture.width * 4];
        uint8_t* out = &indexes[size_t(y) * picture.width];
        for (int x = 0; x < picture.width; ++x, p += 4) {
            // About one 5-bit step of ordered noise, centred on zero.
            const int d = (kBayer8[y & 7][x & 7] - 32) / 4;
            const int r = std::clamp(p[0] + d, 0, 255), g = std::clamp(p[1] + d, 0, 255), b = std::clamp(p[2] + d, 0, 255);
            out[x] = m_lookup[binOf(r, g, b)];
        }
    }
}

// ------------------------------------------------------------------ file

GifWriter::~GifWriter()
{
    if (m_file)
        std::fclose(m_file);
}

bool GifWriter::open(const std::string& path, int width, int height, const std::vector<uint8_t>& paletteRgb)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || paletteRgb.size() != 768)
        return false;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        return false;
    m_width = width;
    m_height = height;
    std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
    put16(head, width);
    put16(head, height);
    head.insert(head.end(), {0xF7, 0, 0});  // one global table of 256 colours
    head.insert(head.end(), paletteRgb.begin(), paletteRgb.end());
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    head.insert(head.end(), loop, loop + sizeof loop);
    m_ok = std::fwrite(head.data(), 1, head.size(), m_file) == head.size();
    return m_ok;
}

bool GifWriter::addFrame(const std::vector<uint8_t>& indexes, int delayCentiseconds)
{
    if (!m_file || !m_ok || indexes.size() != size_t(m_width) * m_height)
        return false;
    std::vector<uint8_t> out = {0x21, 0xF9, 0x04, 0x00};
    put16(out, std::clamp(delayCentiseconds, 1, 65535));
    out.insert(out.end(), {0x00, 0x00, 0x2C});
    put16(out, 0);
    put16(out, 0);
    put16(out, m_width);
    put16(out, m_height);
    out.insert(out.end(), {0x00, 0x08});
    lzwEncode(indexes, out);
    // Each frame reaches the disk as it is made.
    m_ok = std::fwrite(out.data(), 1, out.size(), m_file) == out.size() && std::fflush(m_file) == 0;
    if (m_ok)
        ++m_frames;
    return m_ok;
}

bool GifWriter::close()
{
    if (!m_file)
        return false;
    const uint8_t trailer = 0x3B;
    m_ok = std::fwrite(&trailer, 1, 1, m_file) == 1 && m_ok;
    m_ok = std::fclose(m_file) == 0 && m_ok;
    m_file = nullptr;
    return m_ok;
}

// ------------------------------------------------------------------ recorder

GifRecorder::GifRecorder(std::string path, int32_t intervalMs, int32_t height, const PictureAdjust& adjust, int hdrTransfer)
    : m_path(std::move(path)), m_interval(std::max(10, intervalMs)), m_height(std::max(2, height)), m_adjust(adjust),
      m_hdrTransfer(hdrTransfer)
{
    m_thread = std::thread(&GifRecorder::writerLoop, this);
}

GifRecorder::~GifRecorder() { finish(); }

int GifRecorder::framesWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writer.frames();
}

void GifRecorder::offer(zq::md::IVideoFrameBuffer* frame)
{
    if (!frame)
        return;
    const int64_t pts = frame->pts();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finishing)
        return;
    // A jump back (a seek) starts the sampling again from there.
    if (m_lastPts != INT64_MIN && pts < m_lastPts)
        m_nextPts = INT64_MIN;
    m_lastPts = pts;
    if (m_nextPts != INT64_MIN && pts < m_nextPts)
        return;
    m_nextPts = m_nextPts == INT64_MIN ? pts + m_interval : m_nextPts + m_interval;
    if (m_nextPts <= pts)
        m_nextPts = pts + m_interval;
    // The writer is far behind: this picture is skipped rather than memory growing.
    if (m_queue.size() >= 16)
        return;
    frame->addRef();
    m_queue.push_back(frame);
    m_cv.notify_all();
}

bool GifRecorder::writeOne(zq::md::IVideoFrameBuffer* frame)
{
    const int fw = frame->width(), fh = frame->height();
    if (fw <= 0 || fh <= 0)
        return false;
    // The shown picture is m_height rows high: scale the source so its shown side fits.
    const int shownSide = m_adjust.swapsSides() ? fw : fh;
    const double k = double(m_height) / shownSide;
    const int sw = std::max(1, int(std::lround(fw * k))), sh = std::max(1, int(std::lround(fh * k)));
    PictureColour colour;
    CXImage picture = frameToRgba(frame, sw, sh, m_hdrTransfer, &colour);
    if (picture.empty())
        return false;
    if (!m_adjust.neutralColour() || !m_adjust.neutralGeometry() || m_adjust.aspectNum > 0)
        picture = adjustImage(picture, m_adjust, colour.luma);
    if (!m_opened) {
        m_palette.build(picture);
        m_width = picture.width;
        m_writerHeight = picture.height;
        if (!m_writer.open(m_path, picture.width, picture.height, m_palette.rgb()))
            return false;
        m_opened = true;
    }
    if (picture.width != m_width || picture.height != m_writerHeight) {
        // The source changed size: the picture is stretched to the GIF's size.
        CXImage fitted;
        fitted.width = m_width;
        fitted.height = m_writerHeight;
        fitted.rgba.resize(size_t(m_width) * m_writerHeight * 4);
        for (int y = 0; y < m_writerHeight; ++y)
            for (int x = 0; x < m_width; ++x)
                std::memcpy(&fitted.rgba[(size_t(y) * m_width + x) * 4],
                            &picture.rgba[(size_t(y * picture.height / m_writerHeight) * picture.width +
                                           x * picture.width / m_width) * 4], 4);
        picture = std::move(fitted);
    }
    std::vector<uint8_t> indexes;
    m_palette.map(picture, indexes);
    return m_writer.addFrame(indexes, std::max(1, m_interval / 10));
}

void GifRecorder::writerLoop()
{
    pthread_setname_np(pthread_self(), "cx-gif");
    for (;;) {
        zq::md::IVideoFrameBuffer* frame = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [&] { return !m_queue.empty() || m_finishing; });
            if (m_queue.empty())
                return;
            frame = m_queue.front();
            m_queue.pop_front();
        }
        if (!m_failed && !writeOne(frame)) {
            if (m_opened) {
                m_failed = true;
                corvexLog("GifRecorder, write failed: %s", m_path.c_str());
            }
        }
        frame->release();
    }
}

bool GifRecorder::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finished)
            return m_result;
        m_finishing = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    bool ok = m_opened && m_writer.frames() > 0 && m_writer.close() && !m_failed;
    struct stat st {};
    ok = ok && ::stat(m_path.c_str(), &st) == 0 && st.st_size > 0;
    if (!ok)
        std::remove(m_path.c_str());
    corvexLog("GifRecorder, %s %s with %d frames", ok ? "saved" : "nothing saved at", m_path.c_str(), m_writer.frames());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_result = ok;
    return ok;
}

}  // namespace Corvex
