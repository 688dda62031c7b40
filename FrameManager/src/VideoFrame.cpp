// Video frame: pixels in main memory, SEI and HDR side records, rotation of 32-bit pictures.
#include "framemanager/VideoFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

std::atomic<int32_t> g_videoFrameCount{0};

namespace {
// Fixed parts of the SEI block: the 8-byte header plus 21 spare bytes at the end,
// and per message the 16-byte UUID, the int32 size and one spare byte.
constexpr int kSEIBlockFixedBytes = 29;
constexpr int kSEIMessageFixedBytes = 21;
}  // namespace

const InterfaceEntry* VideoFrame::_GetEntries()
{
    static const InterfaceEntry _aInterfaces[] = {
        {"IObject", 0, kInterfaceOffsetCast},
        {"IFrameBuffer", 0, kInterfaceOffsetCast},
        {"IRecyclableObject", siuBaseOffset<VideoFrame, IRecyclableObject>(), kInterfaceOffsetCast},
        {"IVideoFrameBuffer", 0, kInterfaceOffsetCast},
        {"", 0, 0},
    };
    return _aInterfaces;
}

VideoFrame::VideoFrame()
{
    // Counted, not printed: the decoder logs the growth of its frame pool, and standard output is the host's.
    ++g_videoFrameCount;
}

VideoFrame::~VideoFrame()
{
    std::free(m_sei);
    std::free(m_hwDesc);
    --g_videoFrameCount;
}

bool VideoFrame::construct(int width, int height, bool owner, const char* name)
{
    m_width = width;
    m_height = height;
    size_t size = m_outputType == zq::md::HOT_CALLER_BUFFER
                      ? 48
                      : static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4;
    delete[] m_buffer;
    m_buffer = nullptr;
    m_bufferSize = 0;
    try {
        if (size > static_cast<size_t>(INT32_MAX))
            throw std::bad_array_new_length();
        m_buffer = new uint8_t[size];
        m_bufferSize = static_cast<int32_t>(size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    return true;
}

void* VideoFrame::hardwareFrameDesc(int* size)
{
    if (size)
        *size = m_hwDesc ? m_hwDescSize : 0;
    return m_hwDesc;
}

void VideoFrame::update(const void* src, int srcPitch, int rows)
{
    if (!src || !m_buffer || m_width <= 0 || srcPitch <= 0)
        return;
    const int rowBytes = m_width * 4;
    if (rows > m_height)
        rows = m_height;
    // Never write past the buffer, whatever size the frame was last constructed with.
    if (rows > m_bufferSize / rowBytes)
        rows = m_bufferSize / rowBytes;
    if (rows <= 0)
        return;
    auto* from = static_cast<const uint8_t*>(src);
    if (srcPitch == rowBytes) {
        std::memcpy(m_buffer, from, static_cast<size_t>(srcPitch) * rows);
        return;
    }
    const int copy = srcPitch < rowBytes ? srcPitch : rowBytes;
    for (int r = 0; r < rows; ++r)
        std::memcpy(m_buffer + static_cast<size_t>(r) * rowBytes, from + static_cast<size_t>(r) * srcPitch, copy);
}

void VideoFrame::appendBuffer(const uint8_t* data, int len)
{
    if (!data || len <= 0)
        return;
    if (m_bufferSize - m_writePos < len) {
        const int newSize = m_writePos + len;
        auto* grown = new (std::nothrow) uint8_t[newSize];
        if (!grown)
            return;
        if (m_buffer && m_writePos > 0)
            std::memcpy(grown, m_buffer, static_cast<size_t>(m_writePos));
        delete[] m_buffer;
        m_buffer = grown;
        m_bufferSize = newSize;
    }
    std::memcpy(m_buffer + m_writePos, data, static_cast<size_t>(len));
    m_writePos += len;
}

void VideoFrame::setUserUnregisteredSEI(const zq::md::UserUnregisteredSEI* block)
{
    std::free(m_sei);
    m_sei = nullptr;
    if (!block || block->count <= 0 || block->totalSize < static_cast<int>(sizeof(zq::md::UserUnregisteredSEI)))
        return;
    m_sei = static_cast<zq::md::UserUnregisteredSEI*>(std::malloc(static_cast<size_t>(block->totalSize)));
    if (m_sei)
        std::memcpy(m_sei, block, static_cast<size_t>(block->totalSize));
}

void VideoFrame::setUserUnregisteredSEI(const UserUnregisteredSEIItem2* items, int count)
{
    std::free(m_sei);
    m_sei = nullptr;
    if (!items || count <= 0)
        return;
    int64_t total = kSEIBlockFixedBytes;
    for (int i = 0; i < count; ++i)
        total += (items[i].size > 0 ? items[i].size : 0) + kSEIMessageFixedBytes;
    if (total > INT32_MAX)
        return;
    auto* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(total)));
    if (!block)
        return;
    auto* header = reinterpret_cast<zq::md::UserUnregisteredSEI*>(block);
    header->totalSize = static_cast<int32_t>(total);
    header->count = count;
    uint8_t* at = block + sizeof(zq::md::UserUnregisteredSEI);
    for (int i = 0; i < count; ++i) {
        const int32_t size = items[i].size > 0 ? items[i].size : 0;
        if (items[i].uuid)
            std::memcpy(at, items[i].uuid, 16);
        std::memcpy(at + 16, &size, sizeof(size));
        if (size > 0 && items[i].payload)
            std::memcpy(at + 20, items[i].payload, static_cast<size_t>(size));
        at += size + kSEIMessageFixedBytes;
    }
    m_sei = header;
}

void VideoFrame::setHardwareFrameDesc(const void* desc, int size)
{
    if (!desc || size <= 0) {
        std::free(m_hwDesc);
        m_hwDesc = nullptr;
        m_hwDescSize = 0;
        return;
    }
    if (!m_hwDesc || m_hwDescSize != size) {
        std::free(m_hwDesc);
        m_hwDesc = std::malloc(static_cast<size_t>(size));
        m_hwDescSize = m_hwDesc ? size : 0;
        if (!m_hwDesc)
            return;
    }
    std::memcpy(m_hwDesc, desc, static_cast<size_t>(size));
}

void VideoFrame::setInterlaced(bool interlaced, bool topFieldFirst)
{
    int flags = m_flags & ~(kFrameFlagInterlaced | kFrameFlagTopFieldFirst);
    if (interlaced)
        flags |= kFrameFlagInterlaced;
    if (topFieldFirst)
        flags |= kFrameFlagTopFieldFirst;
    m_flags = flags;
}

void VideoFrame::rotate(int degrees)
{
    if (m_colorFormat != zq::md::VFC_RGB32 || (degrees != 90 && degrees != 180 && degrees != 270))
        return;
    const int w = m_width;
    const int h = m_height;
    if (!m_buffer || w <= 0 || h <= 0 || static_cast<int64_t>(w) * h * 4 > m_bufferSize)
        return;
    auto* turned = new (std::nothrow) uint8_t[m_bufferSize];
    if (!turned)
        return;
    const auto* src = reinterpret_cast<const uint32_t*>(m_buffer);
    auto* dst = reinterpret_cast<uint32_t*>(turned);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint32_t pixel = src[static_cast<size_t>(r) * w + c];
            if (degrees == 90)          // result is h wide: row c, column h-1-r
                dst[static_cast<size_t>(c) * h + (h - 1 - r)] = pixel;
            else if (degrees == 270)    // result is h wide: row w-1-c, column r
                dst[static_cast<size_t>(w - 1 - c) * h + r] = pixel;
            else                        // result is w wide: row h-1-r, column w-1-c
                dst[static_cast<size_t>(h - 1 - r) * w + (w - 1 - c)] = pixel;
        }
    }
    std::memcpy(m_buffer, turned, static_cast<size_t>(w) * h * 4);
    delete[] turned;
    if (degrees != 180) {
        m_width = h;
        m_height = w;
        m_pitch = h * 4;
    }
}
