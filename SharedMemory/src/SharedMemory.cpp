// POSIX shm_open/mmap wrapper; the creator owns the name and removes it on close.
#include "sharedmemory/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

SharedMemory::~SharedMemory()
{
    close();
}

bool SharedMemory::open(const char* name, bool create, int size)
{
    if (!name || !*name)
        return false;
    if (create && size <= 0)
        return false;
    close();
    m_name = name;
    m_creator = create;

    size_t length = 0;
    if (create) {
        // Only this process may map the pixels; a name that exists already is never reused.
        m_fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (m_fd < 0) {
            m_creator = false;
            return false;
        }
        if (ftruncate(m_fd, size) != 0) {
            close();
            return false;
        }
        m_size = size;
        length = static_cast<size_t>(size);
    } else {
        m_fd = shm_open(name, O_RDWR, 0);
        if (m_fd < 0)
            return false;
        struct stat info {};
        if (fstat(m_fd, &info) != 0 || info.st_size <= 0 || info.st_size > INT32_MAX) {
            close();
            return false;
        }
        m_size = static_cast<int>(info.st_size);
        if (size > 0) {
            // Mapping past the object's end would fault on the first touch.
            if (size > m_size) {
                close();
                return false;
            }
            m_size = size;
        }
        length = static_cast<size_t>(m_size);
    }

    void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (address == MAP_FAILED) {
        close();
        return false;
    }
    m_address = address;
    return true;
}

bool SharedMemory::write(const void* data, int len)
{
    if (!m_address || !data || len < 0 || len > m_size)
        return false;
    std::memcpy(m_address, data, static_cast<size_t>(len));
    return true;
}

void SharedMemory::getName(char* out) const
{
    if (!out)
        return;
    // Callers hand in 256 bytes: a longer name is cut rather than written past them.
    size_t length = m_name.size() < 255 ? m_name.size() : 255;
    std::memcpy(out, m_name.data(), length);
    out[length] = '\0';
}

void SharedMemory::close()
{
    if (m_address) {
        munmap(m_address, static_cast<size_t>(m_size));
        m_address = nullptr;
    }
    if (m_creator && !m_name.empty()) {
        shm_unlink(m_name.c_str());
        m_creator = false;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
