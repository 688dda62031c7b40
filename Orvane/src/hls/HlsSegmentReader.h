// Demuxes one cached segment file with ffmpeg through a read-only I/O context that waits for bytes still on
// their way, so a segment can be read while it downloads.
#pragma once
#include <cstdint>
#include <functional>

struct AVFormatContext;
struct AVIOContext;

class HlsSegmentReader {
public:
    struct Source {
        std::function<int64_t()> available;  // bytes of the file that are final
        std::function<bool()> complete;      // no more bytes will come
        std::function<bool()> stop;          // the wait should end (closed, or a newer seek waits)
    };

    HlsSegmentReader() = default;
    ~HlsSegmentReader() { close(); }
    HlsSegmentReader(const HlsSegmentReader&) = delete;
    HlsSegmentReader& operator=(const HlsSegmentReader&) = delete;

    // Takes the file descriptor (closed by close()); returns ffmpeg's result of opening the format context.
    int open(int fd, Source source);
    void close();
    bool isOpen() const { return m_context != nullptr; }
    AVFormatContext* context() const { return m_context; }

private:
    static int readPacket(void* opaque, uint8_t* buf, int len);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    static constexpr int kBufferSize = 65536;
    int m_fd = -1;
    int64_t m_readPos = 0;
    Source m_source;
    AVFormatContext* m_context = nullptr;
    AVIOContext* m_io = nullptr;
};
