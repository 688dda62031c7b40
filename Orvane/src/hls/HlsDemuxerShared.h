// Helpers the HLS demuxer's files share: the clock, writes, which statuses to ask again for, live limits.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace hls_detail {

inline int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline bool writeAllAt(int fd, const uint8_t* data, size_t len, int64_t offset)
{
    while (len > 0) {
        const ssize_t n = ::pwrite(fd, data, len, offset);
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Statuses worth asking again for: no answer, a server error, a time-out, a request to slow down.
inline bool retryable(int status)
{
    return status == 0 || status >= 500 || status == 408 || status == 429;
}

constexpr int kLiveSegmentsBehind = 2;     // live segments kept behind the one being read
constexpr int kLiveStartFromEnd = 3;       // a live stream starts this many segments before its end
constexpr int64_t kLiveStallTargets = 10;  // target durations without a new segment after which live ends
constexpr int64_t kLiveStallMinMs = 30000;

}  // namespace hls_detail
