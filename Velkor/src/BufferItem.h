// A growable byte block holding one shader value set by name.
#pragma once

#include <cstdint>

namespace rs {

class BufferItem {
public:
    BufferItem() = default;
    BufferItem(const BufferItem&) = delete;
    BufferItem& operator=(const BufferItem&) = delete;
    ~BufferItem();

    // Grows when needed; if growing fails the previous contents and size stay.
    void update(const void* source, int32_t length);

    const void* data() const { return m_data; }
    int32_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};

}  // namespace rs
