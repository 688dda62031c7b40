// The first video frame of a file, decoded by libOrvane loaded by name and driven
// through its exported interface only, as a host does: open, wait for the video
// information, take one frame, and lay its planes out in a pixel buffer for the renderer.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZQPixelBuffer.h"
#include "orvane/OrvaneModule.h"

namespace velkortest {

#pragma pack(push, 1)
// Data of MDT_VideoInfo: 68 packed little-endian bytes.
struct OrvaneVideoInfo {
    int32_t width;
    int32_t height;
    int32_t bitRate;
    float frameRate;
    int64_t duration;
    int32_t bitsPerChannel;
    int32_t codecId;
    int64_t startTime;
    int32_t pixelFormat;
    int32_t rotation;   // clockwise degrees for display
    int32_t matrix;     // 1 BT.601, 2 BT.709, 3 BT.2020, 0 unknown
    int32_t primaries;
    int32_t transfer;
    int32_t aspectNum;
    int32_t aspectDen;
};
#pragma pack(pop)
static_assert(sizeof(OrvaneVideoInfo) == 68);

// How the host hands the decoder's planar frame to the renderer: as it came, or with
// the chroma planes interleaved the way a hardware decoder's NV12/P010 buffers are.
enum class ChromaLayout { Planar, Interleaved };

inline InnerCreateOrvaneFn OrvaneCreator() {
    static InnerCreateOrvaneFn fn = [] {
        std::string path = std::string(ZQ_MODULE_DIR) + "/" + ORVANE_MODULE_FILE;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept loaded: frames live in its code
        return handle ? reinterpret_cast<InnerCreateOrvaneFn>(dlsym(handle, "InnerCreateOrvane")) : nullptr;
    }();
    return fn;
}

// Events of one decoder, kept as they arrive on the decoder's threads.
class DecoderEvents {
public:
    static void callback(zq::md::OrvaneEvent event, void* data, int size, void* user) {
        auto* self = static_cast<DecoderEvents*>(user);
        std::vector<uint8_t> bytes;
        if (data && size > 0) bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        std::lock_guard<std::mutex> g(self->m_mutex);
        self->m_events.emplace_back(int(event), std::move(bytes));
        self->m_changed.notify_all();
    }
    // The data of the first event of that number, waiting for it up to the limit.
    bool waitFor(int event, std::vector<uint8_t>& data, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            for (auto& e : m_events)
                if (e.first == event) return data = e.second, true;
            return false;
        });
    }
    bool seen(int event) {
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto& e : m_events)
            if (e.first == event) return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<int, std::vector<uint8_t>>> m_events;
};

struct DecodedPicture {
    ZQPixelBuffer* buffer = nullptr;  // owned: one reference
    OrvaneVideoInfo info{};
    int colorFormat = -1;             // zq::md::VideoFrameColorFormat of the frame
    int bitsPerChannel = 0;
    std::string error;
    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture() { zq_pixel_buffer_release(buffer); }
};

// The pixel-buffer format of a planar frame of the decoder.
inline int32_t PixelFormatOf(int colorFormat, int bits, ChromaLayout layout) {
    bool interleaved = layout == ChromaLayout::Interleaved;
    if (colorFormat == zq::md::VFC_YUV420P && bits == 8) return interleaved ? ZQ_PIXEL_FORMAT_NV12 : ZQ_PIXEL_FORMAT_I420;
    if (colorFormat == zq::md::VFC_YUV420P && bits == 10)
        return interleaved ? ZQ_PIXEL_FORMAT_P010 : ZQ_PIXEL_FORMAT_I420P10LE;
    if (interleaved) return ZQ_PIXEL_FORMAT_NONE;
    if (colorFormat == zq::md::VFC_YUV422P && bits == 8) return ZQ_PIXEL_FORMAT_I422;
    if (colorFormat == zq::md::VFC_YUV444P && bits == 8) return ZQ_PIXEL_FORMAT_I444;
    return ZQ_PIXEL_FORMAT_NONE;
}

// A planar frame's content is Y, then U, then V, each row packed at the plane's own
// width; chroma planes of odd sizes round up, so the last column and row keep their chroma.
inline bool FrameToPixelBuffer(zq::md::IVideoFrameBuffer* video, ChromaLayout layout, DecodedPicture& out) {
    int w = video->width(), h = video->height(), bits = video->bitsPerChannel();
    out.colorFormat = video->colorFormat();
    out.bitsPerChannel = bits;
    int32_t planar = PixelFormatOf(out.colorFormat, bits, ChromaLayout::Planar);
    int32_t format = PixelFormatOf(out.colorFormat, bits, layout);
    if (format == ZQ_PIXEL_FORMAT_NONE) {
        out.error = "frame format " + std::to_string(out.colorFormat) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    int sampleBytes = bits > 8 ? 2 : 1;
    if (video->pitch() != w * sampleBytes) {
        out.error = "pitch " + std::to_string(video->pitch()) + " for width " + std::to_string(w);
        return false;
    }
    size_t offset[3] = {0, 0, 0}, rowBytes[3];
    int32_t pw[3], ph[3];
    size_t total = 0;
    for (int p = 0; p < 3; ++p) {
        zq_pixel_format_plane_size(planar, p, w, h, &pw[p], &ph[p]);
        rowBytes[p] = size_t(pw[p]) * sampleBytes;
        offset[p] = total;
        total += rowBytes[p] * size_t(ph[p]);
    }
    int size = 0;
    const uint8_t* content = video->buffer(&size);
    if (!content || size_t(size) < total) {
        out.error = "frame buffer of " + std::to_string(size) + " bytes for " + std::to_string(total);
        return false;
    }
    ZQPixelBuffer* b = zq_pixel_buffer_create_cpu(format, w, h);
    if (!b) return out.error = "no pixel buffer", false;
    auto sample = [&](int p, int x, int y) -> uint16_t {
        const uint8_t* at = content + offset[p] + size_t(y) * rowBytes[p] + size_t(x) * sampleBytes;
        return sampleBytes == 2 ? uint16_t(at[0] | (at[1] << 8)) : at[0];
    };
    if (format == planar) {
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < ph[p]; ++y)
                memcpy(b->data[p] + size_t(y) * b->stride[p], content + offset[p] + size_t(y) * rowBytes[p], rowBytes[p]);
    } else {
        int shift = format == ZQ_PIXEL_FORMAT_P010 ? 6 : 0;  // P010 keeps its 10 bits at the top
        auto put = [&](uint8_t* at, uint16_t v) {
            if (sampleBytes == 1) {
                at[0] = uint8_t(v);
                return;
            }
            v = uint16_t(v << shift);
            at[0] = uint8_t(v & 0xFF);
            at[1] = uint8_t(v >> 8);
        };
        for (int y = 0; y < ph[0]; ++y)
            for (int x = 0; x < pw[0]; ++x) put(b->data[0] + size_t(y) * b->stride[0] + x * sampleBytes, sample(0, x, y));
        for (int y = 0; y < ph[1]; ++y)
            for (int x = 0; x < pw[1]; ++x) {
                uint8_t* at = b->data[1] + size_t(y) * b->stride[1] + size_t(2 * x * sampleBytes);
                put(at, sample(1, x, y));
                put(at + sampleBytes, sample(2, x, y));
            }
    }
    out.buffer = b;
    return true;
}

// Opens the file with a software decoder that keeps bit depths above 8 and takes its first
// video frame. The limits only guard against a hang; nothing here is timed.
inline bool DecodeFirstFrame(const std::string& path, ChromaLayout layout, DecodedPicture& picture) {
    InnerCreateOrvaneFn create = OrvaneCreator();
    if (!create) return picture.error = "libOrvane.so or its InnerCreateOrvane is missing", false;
    zq::md::IOrvaneEx* decoder = create();
    if (!decoder) return picture.error = "no decoder", false;
    decoder->setHardwareDecode(false);
    decoder->setDecodeEnable(zq::md::DECODE_VIDEO);
    decoder->setVideoFrameColorFormat(zq::md::VFC_YUV420P);
    decoder->setPreferedOperation(zq::md::PREFER_HIGH_BIT_DEPTH, true);
    DecoderEvents events;
    std::vector<uint8_t> data;
    bool ok = decoder->open(path.c_str(), &DecoderEvents::callback, &events);
    if (!ok) picture.error = "open refused";
    int32_t opened = zq::md::OPEN_FAILED;
    if (ok && events.waitFor(zq::md::MDT_OpenResult, data, std::chrono::seconds(60)) && data.size() >= 4)
        memcpy(&opened, data.data(), 4);
    if (ok && opened != zq::md::OPEN_OK) ok = false, picture.error = "open result " + std::to_string(opened);
    if (ok && (!events.waitFor(zq::md::MDT_VideoInfo, data, std::chrono::seconds(60)) ||
               data.size() != sizeof(OrvaneVideoInfo)))
        ok = false, picture.error = "no video information";
    if (ok) memcpy(&picture.info, data.data(), sizeof picture.info);
    zq::md::IFrameBuffer* frame = nullptr;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         ok && !frame && std::chrono::steady_clock::now() < deadline;) {
        frame = decoder->getFrameBuffer(true);
        if (frame) break;
        if (events.seen(zq::md::MDT_PlayEnded)) {
            // The end may come with the last frame: one more look.
            frame = decoder->getFrameBuffer(true);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ok && !frame) ok = false, picture.error = "no video frame";
    if (frame) {
        ok = FrameToPixelBuffer(static_cast<zq::md::IVideoFrameBuffer*>(frame), layout, picture);
        decoder->popFrameBuffer(true);
        frame->release();
    }
    decoder->release();
    return ok;
}

}  // namespace velkortest
