// Playlist thumbnails: a short-lived decoder of its own opens the file at the position, takes
// the first picture and scales it to an RGBA image, all on a worker thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Corvex/CXTypes.h"
#include "Corvex/QuilletStream.h"

namespace Corvex {

// done runs on the worker thread with the medium's duration and the picture; it does not run
// when no picture came (the failure is logged). With the torrent engine's streams a "torrent://"
// path opens too; the decoder keeps them for as long as it lives.
void requestThumbnail(const std::string& path, int32_t ms, std::function<void(int64_t, CXImagePtr)> done,
                      std::shared_ptr<QuilletStreams> torrentStreams = nullptr);

// The picture of a decoded CPU frame as RGBA, at most maxHeight rows (aspect kept); null when
// the frame's layout is unknown.
CXImagePtr frameToImage(void* videoFrame, int maxHeight);

}  // namespace Corvex
