#include "Thumbnailer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Corvex/AppleLogger.h"
#include "EngineThreads.h"
#include "ModuleLoader.h"
#include "VideoPresenter.h"

namespace Corvex {
using namespace zq::md;

namespace {

struct ThumbState {
    std::atomic<bool> failed{false};
    std::atomic<int64_t> duration{0};
};

void thumbEvent(OrvaneEvent event, void* data, int size, void* user)
{
    auto* st = static_cast<ThumbState*>(user);
    if (event == MDT_OpenResult && size >= 4 && *static_cast<int32_t*>(data) != OPEN_OK)
        st->failed = true;
    if (event == MDT_VideoInfo && size >= 24) {
        int64_t d = 0;
        std::memcpy(&d, static_cast<uint8_t*>(data) + 16, 8);
        st->duration = std::max<int64_t>(0, d);
    }
    if (event == MDT_PlayEnded || (event == MDT_BeginPlay && size == 0))
        st->failed = true;  // no picture will come
}

uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

CXImagePtr frameToImage(void* videoFrame, int maxHeight)
{
    auto* frame = static_cast<IVideoFrameBuffer*>(videoFrame);
    ZQPixelBuffer* pb = wrapFrame(frame);
    if (!pb)
        return nullptr;
    int w = pb->width, h = pb->height;
    int oh = std::min(h, std::max(1, maxHeight));
    int ow = std::max(1, int(int64_t(w) * oh / h));
    auto image = std::make_shared<CXImage>();
    image->width = ow;
    image->height = oh;
    image->rgba.resize(size_t(ow) * oh * 4);
    for (int y = 0; y < oh; ++y) {
        int sy = int(int64_t(y) * h / oh);
        for (int x = 0; x < ow; ++x) {
            int sx = int(int64_t(x) * w / ow);
            uint8_t* out = &image->rgba[(size_t(y) * ow + x) * 4];
            if (pb->format == ZQ_PIXEL_FORMAT_BGRA) {
                const uint8_t* p = pb->data[0] + size_t(sy) * pb->stride[0] + sx * 4;
                out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
                continue;
            }
            int cx = pb->format == ZQ_PIXEL_FORMAT_I444 ? sx : sx / 2;
            int cy = pb->format == ZQ_PIXEL_FORMAT_I420 ? sy / 2 : sy;
            int Y = pb->data[0][size_t(sy) * pb->stride[0] + sx] - 16;
            int U = pb->data[1][size_t(cy) * pb->stride[1] + cx] - 128;
            int V = pb->data[2][size_t(cy) * pb->stride[2] + cx] - 128;
            int c = 298 * Y;
            out[0] = clamp8((c + 409 * V + 128) >> 8);
            out[1] = clamp8((c - 100 * U - 208 * V + 128) >> 8);
            out[2] = clamp8((c + 516 * U + 128) >> 8);
            out[3] = 255;
        }
    }
    zq_pixel_buffer_release(pb);
    return image;
}

void requestThumbnail(const std::string& path, int32_t ms, std::function<void(int64_t, CXImagePtr)> done,
                      std::shared_ptr<QuilletStreams> torrentStreams)
{
    runEngineThread("cx-thumbnail", [path, ms, done = std::move(done), torrentStreams = std::move(torrentStreams)] {
        const Modules& mods = modules();
        IOrvaneEx* decoder = mods.createOrvane ? mods.createOrvane() : nullptr;
        if (!decoder) {
            corvexLog("thumbnail, no decoder module for %s", path.c_str());
            return;
        }
        ThumbState state;
        if (torrentStreams)
            decoder->setUserPointer(kQuilletStreamsKey, torrentStreams.get());
        decoder->setDecodeEnable(DECODE_VIDEO);
        int64_t start = std::max<int32_t>(0, ms);
        decoder->setOption(MDO_START_PLAY_TIME, &start, sizeof start);
        CXImagePtr image;
        if (decoder->open(path.c_str(), &thumbEvent, &state)) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!state.failed && !engineThreadsExiting() && std::chrono::steady_clock::now() < end) {
                IFrameBuffer* frame = decoder->getFrameBuffer(true);
                if (!frame) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                IVideoFrameBuffer* video = nullptr;
                frame->queryInterface("IVideoFrameBuffer", reinterpret_cast<void**>(&video));
                if (video) {
                    image = frameToImage(video, 240);
                    video->release();
                }
                frame->release();
                decoder->popFrameBuffer(true);
                break;
            }
        }
        int64_t duration = state.duration.load();
        decoder->release();
        if (engineThreadsExiting())
            return;
        if (!image) {
            corvexLog("thumbnail, no picture of %s at %d ms", path.c_str(), ms);
            return;
        }
        done(duration, image);
    });
}

}  // namespace Corvex
