// Hardware decoding asked for on a machine without a device, and pixel-buffer frames of the software decoder.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "PlaybackHost.h"
#include "ZQPixelBuffer.h"
#include "zqtest/TestMedia.h"

using namespace zq::md;

namespace {

constexpr int kHardwareDecodedFlag = 0x4;

// One picture as luma rows and interleaved chroma rows, samples at their own bit depth (10-bit ones as
// 16-bit values with the bits at the bottom), row padding left out.
struct Planes {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> luma;
    std::vector<uint8_t> chroma;
    bool operator==(const Planes& other) const
    {
        return width == other.width && height == other.height && luma == other.luma && chroma == other.chroma;
    }
};

// A CPU frame: Y, U, V one after the other, luma rows `pitch` bytes, chroma rows half of that.
Planes planesOfCpuFrame(IVideoFrameBuffer* frame)
{
    Planes p;
    p.width = frame->width();
    p.height = frame->height();
    int size = 0;
    const uint8_t* data = frame->buffer(&size);
    const int bytes = frame->bitsPerChannel() > 8 ? 2 : 1;
    const int pitch = frame->pitch();
    const int chromaPitch = pitch / 2;
    const int cw = (p.width + 1) / 2;
    const int ch = (p.height + 1) / 2;
    if (!data || size < pitch * p.height + 2 * chromaPitch * ch)
        return p;
    for (int y = 0; y < p.height; ++y)
        p.luma.insert(p.luma.end(), data + y * pitch, data + y * pitch + p.width * bytes);
    const uint8_t* u = data + pitch * p.height;
    const uint8_t* v = u + chromaPitch * ch;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            p.chroma.insert(p.chroma.end(), u + y * chromaPitch + x * bytes, u + y * chromaPitch + (x + 1) * bytes);
            p.chroma.insert(p.chroma.end(), v + y * chromaPitch + x * bytes, v + y * chromaPitch + (x + 1) * bytes);
        }
    return p;
}

// A two-plane pixel buffer; P010 samples are moved back down to the bottom bits.
Planes planesOfPixelBuffer(const ZQPixelBuffer* pb)
{
    Planes p;
    p.width = pb->width;
    p.height = pb->height;
    const bool tenBit = pb->format == ZQ_PIXEL_FORMAT_P010;
    auto append = [&](std::vector<uint8_t>& out, const uint8_t* row, int samples) {
        if (!tenBit) {
            out.insert(out.end(), row, row + samples);
            return;
        }
        for (int i = 0; i < samples; ++i) {
            uint16_t s = 0;
            std::memcpy(&s, row + 2 * i, 2);
            s = static_cast<uint16_t>(s >> 6);
            out.push_back(static_cast<uint8_t>(s & 0xff));
            out.push_back(static_cast<uint8_t>(s >> 8));
        }
    };
    for (int y = 0; y < pb->plane_height[0]; ++y)
        append(p.luma, pb->data[0] + y * pb->stride[0], pb->plane_width[0]);
    for (int y = 0; y < pb->plane_height[1]; ++y)
        append(p.chroma, pb->data[1] + y * pb->stride[1], 2 * pb->plane_width[1]);
    return p;
}

class HardwareDecodingTest : public PlaybackTest {
protected:
    // Pulls every frame to the end of play, handing each to `look` while the host holds it.
    void pullAll(const std::function<void(IVideoFrameBuffer*)>& look)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int64_t lastPts = INT64_MIN / 2;
        auto lastPicture = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            takeSound(lastPts, std::chrono::steady_clock::now() - lastPicture > std::chrono::milliseconds(20));
            if (IFrameBuffer* frame = decoder->getFrameBuffer(true)) {
                look(static_cast<IVideoFrameBuffer*>(frame));
                lastPts = frame->pts();
                lastPicture = std::chrono::steady_clock::now();
                decoder->popFrameBuffer(true);
                frame->release();
                continue;
            }
            if (recorder.count(MDT_PlayEnded) > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void checkFallBack(int32_t initOnPlay);

    std::vector<int32_t> hardwareDecodingValues()
    {
        std::vector<int32_t> values;
        for (const PlaybackEvent& e : recorder.eventsOf(MDT_HardwareDecoding))
            values.push_back(e.intValue());
        return values;
    }
};

struct ZeroCopyCase {
    const char* file;
    int32_t format;
    int bits;
};

std::ostream& operator<<(std::ostream& os, const ZeroCopyCase& c) { return os << c.file; }

class ZeroCopyTest : public HardwareDecodingTest, public ::testing::WithParamInterface<ZeroCopyCase> {};

}  // namespace

// No device: the decoder reports that hardware decoding is off once, and every picture still comes out, in
// order, as a software-decoded CPU frame. The report comes from the first size check or, with initialisation
// on play switched off, from the first key packet.
void HardwareDecodingTest::checkFallBack(int32_t initOnPlay)
{
    const std::string path = zqtest::mediaPath("h264_aac.mp4");
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_FALSE(expected.empty());

    makeDecoder();
    decoder->setHardwareDecode(true);
    setInt(MDO_INIT_HARDWARE_DECODER_ON_PLAY, initOnPlay);
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    pullAll([&](IVideoFrameBuffer* frame) {
        times.push_back(frame->pts());
        EXPECT_EQ(frame->type(), HOT_CPU_FRAME);
        EXPECT_EQ(frame->colorFormat(), VFC_YUV420P);
        EXPECT_EQ(frame->flags() & kHardwareDecodedFlag, 0);
    });
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(hardwareDecodingValues(), std::vector<int32_t>{0});
    EXPECT_EQ(recorder.count(MDT_PlayFailed), 0u);

    // The report comes with the start of the video, before its end.
    const auto events = recorder.events();
    auto at = [&](int event) {
        return std::find_if(events.begin(), events.end(), [&](const PlaybackEvent& e) { return e.event == event; });
    };
    EXPECT_LT(at(MDT_HardwareDecoding), at(MDT_DemuxEof));
}

TEST_F(HardwareDecodingTest, FallsBackToSoftwareWithoutLosingFrames) { checkFallBack(1); }

TEST_F(HardwareDecodingTest, FallsBackAtTheFirstKeyPacketWithoutLosingFrames) { checkFallBack(0); }

// Zero copy with hardware asked for and no device: every picture comes out as a pixel-buffer frame whose
// buffer holds the same samples as the plain path's CPU frame of the same time; buffers the host keeps
// after giving their frames back keep their pictures.
TEST_P(ZeroCopyTest, PixelBufferFramesCarryThePlainPathsPixels)
{
    const ZeroCopyCase& c = GetParam();
    const std::string path = zqtest::mediaPath(c.file);
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_FALSE(expected.empty());

    makeDecoder();
    decoder->setPreferedOperation(PREFER_HIGH_BIT_DEPTH, true);
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::map<int64_t, Planes> plain;
    pullAll([&](IVideoFrameBuffer* frame) {
        ASSERT_EQ(frame->type(), HOT_CPU_FRAME);
        ASSERT_EQ(frame->bitsPerChannel(), c.bits);
        plain[frame->pts()] = planesOfCpuFrame(frame);
    });
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    ASSERT_EQ(plain.size(), expected.size());
    decoder->release();
    decoder = nullptr;
    recorder.~PlaybackRecorder();
    new (&recorder) PlaybackRecorder();

    makeDecoder();
    decoder->setHardwareDecode(true);
    decoder->setPreferedOperation(PREFER_HIGH_BIT_DEPTH, true);
    setInt(MDO_ENABLE_ZERO_COPY_VIDEO_FRAME, 1);
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    std::vector<std::pair<int64_t, ZQPixelBuffer*>> kept;
    pullAll([&](IVideoFrameBuffer* frame) {
        times.push_back(frame->pts());
        ASSERT_EQ(frame->type(), HOT_PIXEL_BUFFER);
        EXPECT_EQ(frame->colorFormat(), VFC_HARDWARE);
        EXPECT_EQ(frame->bitsPerChannel(), c.bits);
        EXPECT_EQ(frame->flags() & kHardwareDecodedFlag, 0);
        int size = 0;
        uint8_t* content = frame->buffer(&size);
        ASSERT_EQ(size, 8);
        ZQPixelBuffer* pb = nullptr;
        std::memcpy(&pb, content, sizeof(pb));
        ASSERT_NE(pb, nullptr);
        ASSERT_GE(pb->struct_size, sizeof(ZQPixelBuffer));
        EXPECT_EQ(pb->format, c.format);
        EXPECT_EQ(pb->plane_count, 2);
        EXPECT_EQ(pb->width, frame->width());
        EXPECT_EQ(pb->height, frame->height());
        EXPECT_EQ(frame->pitch(), pb->stride[0]);
        EXPECT_GE(__atomic_load_n(&pb->refcount, __ATOMIC_ACQUIRE), 1);
        auto it = plain.find(frame->pts());
        ASSERT_NE(it, plain.end()) << frame->pts();
        EXPECT_TRUE(planesOfPixelBuffer(pb) == it->second) << "pts " << frame->pts();
        // More than a pool's worth is kept, so frames are reused while their old buffers are held.
        if (kept.size() < 15) {
            zq_pixel_buffer_retain(pb);
            kept.emplace_back(frame->pts(), pb);
        }
    });
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(hardwareDecodingValues(), std::vector<int32_t>{0});
    for (auto& [pts, pb] : kept) {
        EXPECT_TRUE(planesOfPixelBuffer(pb) == plain[pts]) << "kept buffer of pts " << pts;
        zq_pixel_buffer_release(pb);
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedMedia, ZeroCopyTest,
                         ::testing::Values(ZeroCopyCase{"h264_aac.mp4", ZQ_PIXEL_FORMAT_NV12, 8},
                                           ZeroCopyCase{"hevc_10bit.mkv", ZQ_PIXEL_FORMAT_P010, 10}));

namespace {

// A host allocator that hands out a new buffer for every request and keeps each one until the test ends, so
// a picture stays readable after the decoder let go of its buffer; it can also refuse zero copy.
struct CallerBuffers {
    struct Descriptor {
        int32_t width, height;
        uint8_t* planes[3];
        int32_t lines[3];
        int32_t state;
    };
    static_assert(sizeof(Descriptor) == 48);
    std::mutex mutex;
    std::vector<std::unique_ptr<Descriptor>> descriptors;
    std::vector<std::vector<uint8_t>> memory;
    int allocs = 0, frees = 0;
    bool refuse = false;

    static int alloc(int bufferSize, int width, int height, int lineSize, int format, void* user, void** out)
    {
        auto* self = static_cast<CallerBuffers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->allocs;
        if (self->refuse)
            return 1;
        if (format != AV_PIX_FMT_YUV420P)
            return 1;
        // Planes start on 64-byte boundaries with rows of the asked line size.
        const int chromaLine = (lineSize / 2 + 63) / 64 * 64;
        const size_t luma = size_t(lineSize) * height, chroma = size_t(chromaLine) * (height / 2);
        self->memory.emplace_back(luma + 2 * chroma + 64 * 4);
        uint8_t* base = self->memory.back().data();
        base += (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64;
        auto d = std::make_unique<Descriptor>();
        d->width = width;
        d->height = height;
        d->planes[0] = base;
        d->planes[1] = base + luma;
        d->planes[2] = base + luma + chroma;
        d->lines[0] = lineSize;
        d->lines[1] = d->lines[2] = chromaLine;
        d->state = 0;
        *out = d.get();
        self->descriptors.push_back(std::move(d));
        return 0;
    }
    static void free(void* user, void*)
    {
        auto* self = static_cast<CallerBuffers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->frees;
    }
    VideoFrameAllocator record()
    {
        VideoFrameAllocator a{};
        a.size = sizeof(a);
        a.user = this;
        a.alloc = &CallerBuffers::alloc;
        a.free = &CallerBuffers::free;
        return a;
    }
    static Planes planesOf(const Descriptor* d, int width, int height)
    {
        Planes p;
        p.width = width;
        p.height = height;
        for (int y = 0; y < height; ++y)
            p.luma.insert(p.luma.end(), d->planes[0] + y * d->lines[0], d->planes[0] + y * d->lines[0] + width);
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                p.chroma.push_back(d->planes[1][y * d->lines[1] + x]);
                p.chroma.push_back(d->planes[2][y * d->lines[2] + x]);
            }
        return p;
    }
};

}  // namespace

// With a host allocator the software decoder writes straight into the host's buffers: every picture comes out
// as a caller-buffer frame naming its descriptor, whose planes hold what the plain path's frame holds. An
// allocator that refuses once turns zero copy off for good, and the pictures come out as plain frames.
TEST_F(HardwareDecodingTest, CallerBuffersCarryThePlainPathsPicturesAndARefusalEndsZeroCopy)
{
    const std::string path = zqtest::mediaPath("h264_aac.mp4");
    const std::vector<int64_t> expected = probeFrameTimes(path);
    ASSERT_FALSE(expected.empty());
    std::map<int64_t, Planes> plain;
    makeDecoder();
    open(path);
    ASSERT_EQ(openResult(), 1);
    pullAll([&](IVideoFrameBuffer* frame) { plain[frame->pts()] = planesOfCpuFrame(frame); });
    ASSERT_EQ(plain.size(), expected.size());

    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "served");
        if (decoder)
            decoder->release();
        decoder = nullptr;
        recorder.~PlaybackRecorder();
        new (&recorder) PlaybackRecorder();
        CallerBuffers buffers;
        buffers.refuse = refuse;
        makeDecoder();
        setInt(MDO_VIDEO_DECODE_THREAD_NUM, 1);
        setInt(MDO_ENABLE_ZERO_COPY_VIDEO_FRAME, 1);
        VideoFrameAllocator record = buffers.record();
        ASSERT_TRUE(decoder->setOption(MDO_VIDEO_FRAME_ALLOCATOR, &record, sizeof(record)));
        open(path);
        ASSERT_EQ(openResult(), 1);
        std::vector<int64_t> times;
        pullAll([&](IVideoFrameBuffer* frame) {
            times.push_back(frame->pts());
            auto it = plain.find(frame->pts());
            ASSERT_NE(it, plain.end());
            if (refuse) {
                EXPECT_EQ(frame->type(), HOT_CPU_FRAME);
                EXPECT_TRUE(planesOfCpuFrame(frame) == it->second) << "pts " << frame->pts();
                return;
            }
            ASSERT_EQ(frame->type(), HOT_CALLER_BUFFER);
            int size = 0;
            uint8_t* content = frame->buffer(&size);
            ASSERT_GE(size, 8);
            CallerBuffers::Descriptor* d = nullptr;
            std::memcpy(&d, content, sizeof(d));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->state, 1);
            EXPECT_TRUE(CallerBuffers::planesOf(d, frame->width(), frame->height()) == it->second)
                << "pts " << frame->pts();
        });
        ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
        EXPECT_EQ(times, expected);
        decoder->release();
        decoder = nullptr;
        std::lock_guard<std::mutex> lock(buffers.mutex);
        if (refuse) {
            EXPECT_EQ(buffers.allocs, 1) << "a refusal is asked once";
        } else {
            EXPECT_GE(buffers.allocs, int(expected.size()));
            EXPECT_EQ(buffers.frees, buffers.allocs) << "every buffer handed out is given back";
        }
    }
}

// A device named by the host that does not exist is no device: software decoding, every picture.
TEST_F(HardwareDecodingTest, AMissingDeviceNodeFallsBackToSoftware)
{
    const std::string path = zqtest::mediaPath("h264_aac.mp4");
    const std::vector<int64_t> expected = probeFrameTimes(path);
    makeDecoder();
    decoder->setHardwareDecode(true);
    const char node[] = "/dev/dri/renderD199-missing";
    ASSERT_TRUE(decoder->setOption(MDO_DEVICE, const_cast<char*>(node), int(std::strlen(node))));
    open(path);
    ASSERT_EQ(openResult(), 1);
    std::vector<int64_t> times;
    pullAll([&](IVideoFrameBuffer* frame) {
        times.push_back(frame->pts());
        EXPECT_EQ(frame->flags() & kHardwareDecodedFlag, 0);
    });
    EXPECT_EQ(times, expected);
    const auto values = hardwareDecodingValues();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 0);
}

// Asking for CPU frames keeps the plain path even with zero copy on.
TEST_F(HardwareDecodingTest, CpuOutputTypeKeepsPlainFramesWithZeroCopy)
{
    makeDecoder();
    setInt(MDO_ENABLE_ZERO_COPY_VIDEO_FRAME, 1);
    decoder->setHardwareOutputType(HOT_CPU_FRAME);
    open(zqtest::mediaPath("h264_aac.mp4"));
    ASSERT_EQ(openResult(), 1);
    size_t frames = 0;
    pullAll([&](IVideoFrameBuffer* frame) {
        ++frames;
        EXPECT_EQ(frame->type(), HOT_CPU_FRAME);
    });
    ASSERT_EQ(recorder.count(MDT_PlayEnded), 1u);
    EXPECT_GT(frames, 0u);
}
