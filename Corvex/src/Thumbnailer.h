// Playlist thumbnails and durations: the decoder module's media-information helper takes the
// files of the whole process in turn on one worker thread of its own, opening one file at a time
// and scaling one picture of it straight to a small RGBA image.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Corvex/CXTypes.h"
#include "Corvex/QuilletStream.h"

namespace Corvex {

// done runs on the helper's thread with the medium's duration and its picture; the picture is
// null for a medium without one (sound only). It does not run when the file could not be read
// (logged). Requests for a file already waiting share its one answer. With the torrent engine's
// streams a "torrent://" path opens too, through a decoder of its own that keeps them while it lives.
void requestThumbnail(const std::string& path, int32_t ms, std::function<void(int64_t, CXImagePtr)> done,
                      std::shared_ptr<QuilletStreams> torrentStreams = nullptr);

}  // namespace Corvex
