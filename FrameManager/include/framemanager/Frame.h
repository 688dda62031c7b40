// Common part of video and audio frames: the data buffer, its time and the read position.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>

#include "orvane/FrameBuffer.h"

template <class I>
class Frame : public I {
public:
    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uint8_t* buffer(int* size) override
    {
        if (size)
            *size = m_bufferSize;
        return m_buffer;
    }
    int64_t pts() override { return m_pts; }
    void setReadPos(int pos) override { m_readPos = pos; }
    int getReadPos() override { return m_readPos; }
    int flags() override { return m_flags; }

    virtual ~Frame() { delete[] m_buffer; }

    // Copies len bytes to the start of the buffer, growing it when it is smaller.
    void write(const void* data, int len, int64_t pts)
    {
        if (len < 0 || (len > 0 && !data))
            return;
        if (m_bufferSize < len) {
            delete[] m_buffer;
            m_buffer = new (std::nothrow) uint8_t[static_cast<size_t>(len)];
            m_bufferSize = m_buffer ? len : 0;
            if (!m_buffer)
                return;
        }
        if (len > 0)
            std::memcpy(m_buffer, data, static_cast<size_t>(len));
        m_pts = pts;
    }

    // Written directly by the producer.
    uint8_t* m_buffer = nullptr;
    int32_t m_bufferSize = 0;
    int32_t m_readPos = 0;
    int64_t m_pts = 0;
    int32_t m_flags = 0;
};
