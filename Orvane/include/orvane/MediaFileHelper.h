// The media-information helper libOrvane exports as CreateFileHelper: a still picture and the duration
// of each file it is given, one at a time on a worker thread of its own.
#pragma once
#include <cstdint>

#include "orvane/FrameBuffer.h"

namespace zq::md {

struct MediaFileSnapshot {
    uint8_t success;           // 1 when the file could be opened
    uint8_t reserved[7];
    IVideoFrameBuffer* picture;  // null when no picture was made; add a reference to keep it
    int64_t durationMs;        // 0 on failure
    int32_t retry;             // the value given with the file (0 on failure)
    int32_t reserved2;
};
static_assert(sizeof(MediaFileSnapshot) == 32);

using MediaFileCallback = void (*)(const wchar_t* path, MediaFileSnapshot* snapshot, void* user);

class IMediaFileHelper {
public:
    virtual void initialize(MediaFileCallback callback, void* user, const wchar_t* pluginSubDir) = 0;
    virtual void setImageSize(int outW, int outH, int64_t timeMs, float ratio, bool adapt) = 0;
    virtual void addFiles(const wchar_t** paths, int count) = 0;
    virtual void addOneFile(const wchar_t* path, int64_t timeMs, int retry) = 0;
    virtual void release() = 0;

protected:
    ~IMediaFileHelper() = default;
};

}  // namespace zq::md

using CreateFileHelperFn = zq::md::IMediaFileHelper* (*)();
extern "C" zq::md::IMediaFileHelper* CreateFileHelper();
