// Shader value storage.
#include "BufferItem.h"

#include <cstdlib>
#include <cstring>

namespace rs {

BufferItem::~BufferItem() { free(m_data); }

void BufferItem::update(const void* source, int32_t length) {
    if (length < 0 || (length > 0 && !source)) return;
    if (length > m_capacity) {
        void* grown = realloc(m_data, size_t(length));
        if (!grown) return;
        m_data = grown;
        m_capacity = length;
    }
    if (length > 0) memcpy(m_data, source, size_t(length));
    m_size = length;
}

}  // namespace rs
