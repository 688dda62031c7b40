// Serializer storage: realloc-grown in KiB steps, front pops move the rest with memmove.
#include "Serializer.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr int32_t kInitialCapacity = 8;
constexpr int64_t kGrowStep = 1024;
}  // namespace

Serializer::Serializer()
{
    m_buffer = static_cast<uint8_t*>(std::malloc(kInitialCapacity));
    m_capacity = m_buffer ? kInitialCapacity : 0;
}

Serializer::~Serializer()
{
    std::free(m_buffer);
}

void Serializer::AddBuffer(const uint8_t* data, int n)
{
    if (!data || n <= 0)
        return;
    if (static_cast<int64_t>(m_size) + n >= m_capacity) {
        const int64_t grow = (n + kGrowStep - 1) / kGrowStep * kGrowStep;
        const int64_t capacity = m_capacity + grow;
        if (capacity > INT32_MAX)
            return;
        auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, static_cast<size_t>(capacity)));
        // Without room the bytes are not taken: the buffer never writes past its storage.
        if (!grown)
            return;
        m_buffer = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    std::memcpy(m_buffer + m_size, data, static_cast<size_t>(n));
    m_size += n;
}

void Serializer::PopBuffer(int n)
{
    if (n < 0 || n > m_size)
        return;
    std::memmove(m_buffer, m_buffer + n, static_cast<size_t>(m_size - n));
    m_size -= n;
}

void Serializer::Release()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_size = 0;
    m_capacity = 0;
}
