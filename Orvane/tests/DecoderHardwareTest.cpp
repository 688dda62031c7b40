// Hardware decoding asked for on a machine without a device, and pixel-buffer frames of the software decoder.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
