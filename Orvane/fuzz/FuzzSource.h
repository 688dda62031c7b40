// Fuzz input as a file that lives only in memory: an anonymous memory file named by its /proc/self/fd
// path, so the decoder opens it by name through its exported interface like any other file.
#pragma once
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zqfuzz {

class MemorySource {
public:
    MemorySource(const uint8_t* data, size_t size)
    {
        m_fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        if (m_fd < 0)
            return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemorySource()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;
    bool ok() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// The decoder loads its plug-ins with each instance and unloads them on release, while libFuzzer keeps
// coverage counters inside every instrumented library it has seen: an unloaded plug-in would take them
// away under it. Each plug-in loaded once here with RTLD_NODELETE stays mapped for the process.
inline void keepPluginsLoaded()
{
    const char* dir = std::getenv("ZQ_MODULE_DIR");
    const std::filesystem::path folder = std::filesystem::path(dir && *dir ? dir : ZQ_MODULE_DIR) / "MediaPlugin";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".so")
            ::dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace zqfuzz
