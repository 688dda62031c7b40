// A bit set over an enumeration, guarded by a read-write lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <shared_mutex>

template <class E>
class BitFlag {
public:
    explicit BitFlag(int32_t initial = 0) : m_bits(initial) {}

    void setFlag(int32_t bits)
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_bits |= bits;
    }
    void setFlag(int32_t bits, bool on)
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_bits = on ? (m_bits | bits) : (m_bits & ~bits);
    }
    void unsetFlag(int32_t bits)
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_bits &= ~bits;
    }
    // One read of the whole word: two tests in a row may see different words.
    int32_t value() const
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        return m_bits;
    }
    bool hasFlag(int32_t bits) const { return (value() & bits) != 0; }
    bool hasAllFlags(int32_t bits) const { return (value() & bits) == bits; }

private:
    mutable std::shared_mutex m_lock;
    int32_t m_bits;
};
