// The decoder's picture pool against the codec library's own allocator, on media the command line makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "util/PictureBufferPool.h"
#include "zqtest/TestMedia.h"

namespace {
int pooledBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    return static_cast<PictureBufferPool*>(context->opaque)->getBuffer(context, frame, flags);
}

// The visible bytes of every plane (and the palette), hashed: what a viewer of the picture could tell apart.
uint64_t pictureHash(const AVFrame* frame)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const uint8_t* bytes, int count) {
        for (int i = 0; i < count; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc->flags & AV_PIX_FMT_FLAG_PAL) {
        for (int y = 0; y < frame->height; ++y)
            mix(frame->data[0] + y * frame->linesize[0], frame->width);
        mix(frame->data[1], 256 * 4);
        return hash;
    }
    for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
        const int rows = (plane == 1 || plane == 2) ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        const int bytes = av_image_get_linesize(format, frame->width, plane);
        for (int y = 0; y < rows; ++y)
            mix(frame->data[plane] + y * frame->linesize[plane], bytes);
    }
    return hash;
}

struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;

    Decoder(const std::string& path, int threads, PictureBufferPool* pool)
    {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return;
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = threads;
        if (pool)
            PictureBufferPool::install(codec, &pooledBuffer, pool);
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            avcodec_free_context(&codec);
    }
    ~Decoder()
    {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Decodes up to `limit` pictures (all when 0), handing each to `take`.
    template <typename Take>
    int decode(int limit, Take take)
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int count = 0;
        auto drain = [&] {
            while ((limit == 0 || count < limit) && avcodec_receive_frame(codec, frame) == 0) {
                ++count;
                take(frame);
                av_frame_unref(frame);
            }
        };
        while ((limit == 0 || count < limit) && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            drain();
        }
        avcodec_send_packet(codec, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        return count;
    }
};

std::vector<std::pair<int64_t, uint64_t>> decodeAll(const std::string& path, int threads, PictureBufferPool* pool)
{
    std::vector<std::pair<int64_t, uint64_t>> pictures;
    Decoder decoder(path, threads, pool);
    if (!decoder.codec)
        return pictures;
    decoder.decode(0, [&](AVFrame* frame) { pictures.emplace_back(frame->pts, pictureHash(frame)); });
    return pictures;
}
}  // namespace

// Every picture matches the codec library's own allocation, across layouts, a size change mid-stream
// and frame threads calling in at once.
TEST(PictureBufferPool, DecodesWhatTheCodecsOwnAllocatorDecodes)
{
    const char* files[] = {"h264_aac.mp4", "hevc_10bit.mkv", "size_change.mkv", "h264_444_odd.mkv",
                           "png_pal8.mkv", "h264_interlaced.mkv"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = zqtest::mediaPath(file);
        const auto reference = decodeAll(path, 1, nullptr);
        ASSERT_GT(reference.size(), 5u);
        PictureBufferPool pool;
        EXPECT_EQ(decodeAll(path, 4, &pool), reference);
        // A second decoder on the same pool decodes into the first one's pictures.
        EXPECT_EQ(decodeAll(path, 2, &pool), reference);
    }
}

// A decoder reopened on the pool maps nothing new while the pictures it needs are there; shrinking unmaps
// what comes back beyond the bound, and growing again keeps what it maps.
TEST(PictureBufferPool, KeepsPicturesAcrossDecodersWithinItsBound)
{
    const std::string path = zqtest::mediaPath("h264_aac_gop250.mp4");
    PictureBufferPool pool;
    {
        Decoder decoder(path, 6, &pool);
        ASSERT_NE(decoder.codec, nullptr);
        EXPECT_EQ(decoder.decode(40, [](AVFrame*) {}), 40);
    }
    const PictureBufferPool::Counts first = pool.counts();
    // Six frame threads and the few pictures this stream refers back to; a frame thread that kept the
    // pictures it let go until its next packet would hold about six more.
    ASSERT_GT(first.pictures, 6u);
    EXPECT_LE(first.pictures, 6u + 5u);
    EXPECT_EQ(first.idle, first.pictures);
    EXPECT_EQ(first.mapped, first.pictures);
    {
        Decoder decoder(path, 2, &pool);
        EXPECT_EQ(decoder.decode(40, [](AVFrame*) {}), 40);
    }
    EXPECT_EQ(pool.counts().mapped, first.mapped);

    // Pictures held past the decoder stay mapped until they are let go.
    std::vector<AVFrame*> held;
    {
        Decoder decoder(path, 2, &pool);
        decoder.decode(5, [&](AVFrame* frame) { held.push_back(av_frame_clone(frame)); });
    }
    ASSERT_EQ(held.size(), 5u);
    pool.shrinkTo(2);
    EXPECT_EQ(pool.counts().pictures, held.size());
    for (AVFrame*& frame : held)
        av_frame_free(&frame);
    PictureBufferPool::Counts shrunk = pool.counts();
    EXPECT_EQ(shrunk.pictures, 2u);
    EXPECT_EQ(shrunk.idle, 2u);

    {
        Decoder decoder(path, 4, &pool);
        EXPECT_EQ(decoder.decode(60, [](AVFrame*) {}), 60);
    }
    const PictureBufferPool::Counts regrown = pool.counts();
    EXPECT_GT(regrown.pictures, 2u);
    EXPECT_EQ(regrown.mapped - shrunk.mapped, regrown.pictures - 2) << "a picture was unmapped and mapped again";
}

// A picture still referenced when its decoder and the pool are gone stays whole, and goes with its last reference.
TEST(PictureBufferPool, PicturesOutliveThePool)
{
    const std::string path = zqtest::mediaPath("h264_aac.mp4");
    AVFrame* kept = nullptr;
    uint64_t hash = 0;
    {
        PictureBufferPool pool;
        Decoder decoder(path, 3, &pool);
        ASSERT_NE(decoder.codec, nullptr);
        decoder.decode(8, [&](AVFrame* frame) {
            av_frame_free(&kept);
            kept = av_frame_clone(frame);
            hash = pictureHash(frame);
        });
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(pictureHash(kept), hash);
    ASSERT_EQ(av_frame_make_writable(kept), 0);
    kept->data[0][0] ^= 0xff;
    av_frame_free(&kept);
}
