#include "hls/HlsSegmentReader.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

int HlsSegmentReader::open(int fd, Source source)
{
    close();
    m_fd = fd;
    m_readPos = 0;
    m_source = std::move(source);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    if (!buffer) {
        close();
        return AVERROR(ENOMEM);
    }
    m_io = avio_alloc_context(buffer, kBufferSize, 0, this, &HlsSegmentReader::readPacket, nullptr,
                              &HlsSegmentReader::seek);
    if (!m_io) {
        av_free(buffer);
        close();
        return AVERROR(ENOMEM);
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        close();
        return AVERROR(ENOMEM);
    }
    context->pb = m_io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The segment's own bytes decide its format; nothing else may be opened from inside it.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "", 0);
    const int ret = avformat_open_input(&context, "", nullptr, &options);
    av_dict_free(&options);
    if (ret < 0) {
        close();
        return ret;
    }
    m_context = context;
    return 0;
}

void HlsSegmentReader::close()
{
    if (m_context)
        avformat_close_input(&m_context);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_readPos = 0;
}

int HlsSegmentReader::readPacket(void* opaque, uint8_t* buf, int len)
{
    auto* self = static_cast<HlsSegmentReader*>(opaque);
    int64_t available = self->m_source.available();
    while (available <= self->m_readPos) {
        if (self->m_source.complete()) {
            // Bytes may have become final between the two looks.
            available = self->m_source.available();
            if (available <= self->m_readPos)
                return AVERROR_EOF;
            break;
        }
        if (self->m_source.stop())
            return AVERROR_EXIT;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        available = self->m_source.available();
    }
    const int64_t want = std::min<int64_t>(len, available - self->m_readPos);
    const ssize_t n = ::pread(self->m_fd, buf, static_cast<size_t>(want), self->m_readPos);
    if (n <= 0)
        return n == 0 ? AVERROR_EOF : AVERROR(errno);
    self->m_readPos += n;
    return static_cast<int>(n);
}

int64_t HlsSegmentReader::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<HlsSegmentReader*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return self->m_source.complete() ? self->m_source.available() : AVERROR(ENOSYS);
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = self->m_readPos + offset;
    else if (whence == SEEK_END) {
        if (!self->m_source.complete())
            return AVERROR(ENOSYS);
        target = self->m_source.available() + offset;
    }
    if (target < 0)
        return AVERROR(EINVAL);
    self->m_readPos = target;
    return target;
}
