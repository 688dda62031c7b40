// Default stream choice on media made by the ffmpeg command line.
#include <gtest/gtest.h>

#include "util/StreamUtil.h"
#include "zqtest/TestMedia.h"

namespace {
AVFormatContext* openMedia(const std::string& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    if (SafeFindStreamInfo(context) < 0)
        avformat_close_input(&context);
    return context;
}
}  // namespace

TEST(StreamUtil, DefaultStreamsOfGeneratedMedia)
{
    struct Case {
        const char* file;
        int video;
        int audio;
    };
    // Equal channel counts: the English track stays ahead of the Japanese one.
    const Case cases[] = {{"h264_aac.mp4", 0, 1}, {"two_audio_tracks.mkv", 0, 1}, {"audio_5_1.mp4", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AVFormatContext* context = openMedia(zqtest::mediaPath(c.file));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(GetDefaultVideoStream(context), c.video);
        EXPECT_EQ(GetDefaultAudioStream(context), c.audio);
        avformat_close_input(&context);
    }
}

// The automatic thread count follows the pixels decoded per second, bounded by the processors.
TEST(StreamUtil, AutomaticDecodeThreadsFollowThePixelRate)
{
    struct Case {
        int width, height;
        double fps;
        int processors, want;
    };
    const Case cases[] = {
        {640, 360, 30, 15, 2},      {1280, 720, 60, 15, 2},      {1920, 1080, 25, 15, 2},
        {1920, 1080, 29.97, 15, 2}, {1920, 1080, 30, 15, 2},     {1920, 1080, 50, 15, 6},
        {1920, 1080, 60, 15, 6},    {2560, 1440, 60, 15, 6},     {3840, 2160, 24, 15, 6},
        {3840, 2160, 30, 15, 6},    {4096, 2160, 30, 15, 8},     {3840, 2160, 60, 15, 8},
        {4096, 2304, 60, 64, 8},    {3840, 2160, 120, 64, 12},   {7680, 4320, 30, 64, 12},
        {7680, 4320, 30, 10, 10},   {3840, 2160, 30, 4, 4},      {1920, 1080, 30, 2, 2},
        {3840, 2160, 30, 0, 1},     {0, 0, 30, 8, 2},       {1920, 1080, 30, 1, 1},
        // An unknown or implausible rate counts as 30 a second.
        {1920, 1080, 0, 15, 2},     {3840, 2160, 0, 15, 6},      {3840, 2160, 90000, 15, 6},
        {3840, 2160, -1, 15, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoVideoDecodeThreads(c.width, c.height, c.fps, c.processors), c.want)
            << c.width << "x" << c.height << "@" << c.fps << " on " << c.processors;
}

TEST(StreamUtil, PictureHelpers)
{
    int bits = 0;
    EXPECT_EQ(YUVPlanerFormatToVideoFormat(AV_PIX_FMT_YUV420P10LE, bits), 0);
    EXPECT_EQ(bits, 10);
    EXPECT_EQ(YUVPlanerFormatToVideoFormat(AV_PIX_FMT_YUV444P12BE, bits), 4);
    EXPECT_EQ(bits, 12);
    EXPECT_EQ(YUVPlanerFormatToVideoFormat(AV_PIX_FMT_NV12, bits), -1);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(GetCodecSizeAlignment(AV_CODEC_ID_HEVC), 128);
    EXPECT_EQ(GetCodecSizeAlignment(AV_CODEC_ID_MPEG2VIDEO), 32);
    EXPECT_EQ(GetCodecSizeAlignment(AV_CODEC_ID_H264), 16);
    EXPECT_EQ(Align(1080, 16), 1088);
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    context->width = 720;
    context->height = 576;
    context->sample_aspect_ratio = AVRational{16, 15};
    EXPECT_EQ(GetVideoAspectRational(context), (std::pair<int32_t, int32_t>{4, 3}));
    context->sample_aspect_ratio = AVRational{0, 1};
    EXPECT_EQ(GetVideoAspectRational(context), (std::pair<int32_t, int32_t>{5, 4}));
    avcodec_free_context(&context);
}
