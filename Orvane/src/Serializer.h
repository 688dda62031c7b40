// Growable byte buffer of the decoder: appends at the end, pops from the front.
#pragma once
#include <cstdint>

class Serializer {
public:
    Serializer();
    virtual ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // Grows by n rounded up to whole KiB when the bytes would reach the capacity.
    virtual void AddBuffer(const uint8_t* data, int n);
    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    // Valid until the next call that adds or releases bytes.
    uint8_t* GetBuffer() const { return m_buffer; }
    // Removes the first n bytes; does nothing when fewer are held.
    void PopBuffer(int n);
    // Empties the buffer and keeps its storage.
    void Reset() { m_size = 0; }
    // Frees the storage; a later AddBuffer allocates anew.
    void Release();

private:
    uint8_t* m_buffer = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};
