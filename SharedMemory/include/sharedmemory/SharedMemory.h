// A named POSIX shared-memory block: one side creates it, any process maps it by name.
#pragma once
#include <string>

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // create: makes a new block of `size` bytes (an existing block of that name is an error).
    // open: maps an existing block; size <= 0 maps all of it, a positive size maps that much.
    bool open(const char* name, bool create, int size);
    // Copies len bytes to the start of the block; false when unmapped or len exceeds the size.
    bool write(const void* data, int len);
    void* bufferAddress() const { return m_address; }
    int size() const { return m_size; }
    // Copies the block name with its terminating zero; callers supply 256 bytes.
    void getName(char* out) const;
    // Unmaps; the creator also removes the name. A second close does nothing more.
    void close();

private:
    int m_fd = -1;
    bool m_creator = false;
    void* m_address = nullptr;
    std::string m_name;
    int m_size = 0;
};
