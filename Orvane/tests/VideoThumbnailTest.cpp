// The thumbnail extractor on its own: request order, sizes, exact and keyframe pictures, the
// user value, the idle codec, and sources it cannot open.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "VideoThumbnail.h"
#include "zqtest/TempDir.h"

using namespace std::chrono_literals;
using zq::md::RequestVideoThumbnail;

namespace {

struct Picture {
    int width, height, readPos;
    int64_t pts;
    int colorFormat;
    bool rowsFilled;
    bool shared;
};

class Collector {
public:
    VideoThumbnail::Callback callback()
    {
        return [this](zq::md::IVideoFrameBuffer* frame) {
            int size = 0;
            uint8_t* data = frame->buffer(&size);
            bool filled = data && size >= frame->width() * frame->height() * 4 && data[size - 1] == 255;
            void* sharedFace = nullptr;
            frame->queryInterface("ISharedObject", &sharedFace);
            const bool shared = sharedFace != nullptr;
            if (sharedFace)
                frame->release();  // the query took a reference
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pictures.push_back({frame->width(), frame->height(), frame->getReadPos(), frame->pts(),
                                  int(frame->colorFormat()), filled, shared});
            m_cv.notify_all();
        };
    }
    bool waitFor(size_t count, std::chrono::milliseconds limit = 20000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] { return m_pictures.size() >= count; });
    }
    std::vector<Picture> pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Picture> m_pictures;
};

RequestVideoThumbnail request(int64_t ms, int user, int keep, int exact = 0, int width = 160, int height = 120)
{
    RequestVideoThumbnail r{};
    r.width = width;
    r.height = height;
    r.pts = ms;
    r.exact = exact;
    r.keep = keep;
    r.userValue = user;
    return r;
}

class VideoThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One keyframe a second at 25 pictures a second.
        clip = (dir / "clip.mkv").string();
        ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                               "testsrc2=size=320x240:rate=25:duration=5 -c:v libx264 -preset veryfast -g 25 "
                               "-keyint_min 25 -sc_threshold 0 -bf 0 '" + clip + "'").c_str()),
                  0);
    }
    zqtest::TempDir dir;
    std::string clip;
};

}  // namespace

TEST(VideoThumbnailRequest, UserValueSitsAtByte24)
{
    EXPECT_EQ(sizeof(RequestVideoThumbnail), 32u);
    EXPECT_EQ(offsetof(RequestVideoThumbnail, pts), 8u);
    EXPECT_EQ(offsetof(RequestVideoThumbnail, exact), 16u);
    EXPECT_EQ(offsetof(RequestVideoThumbnail, keep), 20u);
    EXPECT_EQ(offsetof(RequestVideoThumbnail, userValue), 24u);
}

TEST_F(VideoThumbnailTest, NewestOnlyRequestsCollapseAndKeptOnesAllComeInOrder)
{
    Collector got;
    VideoThumbnail thumbnails;
    // Made before the start: they wait, and the first request after the start brings the thread.
    for (int i = 0; i < 4; ++i)
        thumbnails.getThumbnail(request(500 + i * 1000, 11 + i, 0));
    thumbnails.getThumbnail(request(1000, 21, 1));
    thumbnails.getThumbnail(request(2000, 22, 1));
    ASSERT_TRUE(thumbnails.start(clip, got.callback(), 0));
    thumbnails.getThumbnail(request(3000, 23, 1, 0, 0, 0));  // 0 x 0: the video's own size
    ASSERT_TRUE(got.waitFor(4));
    std::this_thread::sleep_for(200ms);
    auto pictures = got.pictures();
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0].readPos, 14);  // the last newest-only request, before every kept one
    EXPECT_EQ(pictures[1].readPos, 21);
    EXPECT_EQ(pictures[2].readPos, 22);
    EXPECT_EQ(pictures[3].readPos, 23);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i].width, 160);
        EXPECT_EQ(pictures[i].height, 120);
    }
    EXPECT_EQ(pictures[3].width, 320);
    EXPECT_EQ(pictures[3].height, 240);
    for (const Picture& p : pictures) {
        EXPECT_EQ(p.colorFormat, zq::md::VFC_RGB32);
        EXPECT_TRUE(p.rowsFilled);
    }
    thumbnails.stop();
}

TEST_F(VideoThumbnailTest, ExactRequestsDecodeToThePositionOthersTakeTheKeyframe)
{
    Collector got;
    VideoThumbnail thumbnails;
    ASSERT_TRUE(thumbnails.start(clip, got.callback(), 0));
    thumbnails.getThumbnail(request(1480, 1, 1, 1));
    thumbnails.getThumbnail(request(1480, 2, 1, 0));
    thumbnails.getThumbnail(request(4960, 3, 1, 1));  // the last picture of the file
    ASSERT_TRUE(got.waitFor(3));
    auto pictures = got.pictures();
    EXPECT_EQ(pictures[0].pts, 1480);
    EXPECT_EQ(pictures[1].pts, 1000);
    EXPECT_EQ(pictures[2].pts, 4960);
    EXPECT_EQ(pictures[0].readPos, 1);
}

TEST_F(VideoThumbnailTest, AServiceContextGetsSharedMemoryPictures)
{
    for (int32_t context : {0, 1}) {
        SCOPED_TRACE(context);
        Collector got;
        VideoThumbnail thumbnails;
        ASSERT_TRUE(thumbnails.start(clip, got.callback(), context));
        thumbnails.getThumbnail(request(1000, 5, 0));
        ASSERT_TRUE(got.waitFor(1));
        EXPECT_EQ(got.pictures()[0].shared, context != 0);
        EXPECT_TRUE(got.pictures()[0].rowsFilled);
    }
}

TEST_F(VideoThumbnailTest, TheCodecClosesWhenIdleAndOpensForTheNextRequest)
{
    Collector got;
    VideoThumbnail thumbnails;
    ASSERT_TRUE(thumbnails.start(clip, got.callback(), 0));
    thumbnails.getThumbnail(request(2000, 7, 0));
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(got.pictures()[0].readPos, 7);
    EXPECT_EQ(thumbnails.codecOpens(), 1);
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (thumbnails.codecOpen() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(thumbnails.codecOpen());
    thumbnails.getThumbnail(request(3000, 8, 0));
    ASSERT_TRUE(got.waitFor(2));
    EXPECT_EQ(thumbnails.codecOpens(), 2);
}

TEST_F(VideoThumbnailTest, ASourceThatCannotOpenAnswersNothingAndStopsCleanly)
{
    Collector got;
    VideoThumbnail thumbnails;
    const std::string notMedia = dir.write("not-media.mkv", "this is not a video");
    ASSERT_TRUE(thumbnails.start(notMedia, got.callback(), 0));
    thumbnails.getThumbnail(request(1000, 1, 1));
    thumbnails.getThumbnail(request(2000, 2, 1));
    EXPECT_FALSE(got.waitFor(1, 500ms));
    thumbnails.stop();
    EXPECT_TRUE(got.pictures().empty());
}
