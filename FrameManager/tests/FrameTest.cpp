// Frame classes used in process: pixel copies, rotation, SEI blocks, shared-memory frames, lists.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "framemanager/AudioFrame.h"
#include "framemanager/NameValuePair.h"
#include "framemanager/SharedMemmoryVideoFrame.h"
#include "framemanager/VideoFrame.h"

namespace {

// A plain (never pooled) video frame of w × h RGB pixels numbered 0, 1, 2, ...
struct RgbFrame {
    RgbFrame(int w, int h) : frame(new CoVideoFrame())
    {
        frame->primary()->addRef();
        frame->construct(w, h, false, nullptr);
        frame->setColorFormat(zq::md::VFC_RGB32);
        frame->setPitch(w * 4);
        auto* pixels = reinterpret_cast<uint32_t*>(frame->m_buffer);
        for (int i = 0; i < w * h; ++i)
            pixels[i] = static_cast<uint32_t>(i);
    }
    ~RgbFrame() { frame->primary()->release(); }
    std::vector<uint32_t> pixels() const
    {
        auto* p = reinterpret_cast<const uint32_t*>(frame->m_buffer);
        return std::vector<uint32_t>(p, p + frame->width() * frame->height());
    }
    CoVideoFrame* frame;
};

}  // namespace

// Frames come and go with the pool: they are counted, and standard output, which is the host's, hears nothing.
TEST(VideoFrame, MakingAndFreeingFramesIsCountedSilently)
{
    const int before = g_videoFrameCount;
    testing::internal::CaptureStdout();
    {
        RgbFrame a(4, 2), b(2, 2);
        EXPECT_EQ(g_videoFrameCount, before + 2);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_videoFrameCount, before);
    EXPECT_EQ(printed, "");
}

TEST(VideoFrame, RotationTurnsPixelsAndSize)
{
    RgbFrame rgb(2, 3);  // rows: [0 1] [2 3] [4 5]
    const std::vector<uint32_t> original = rgb.pixels();
    rgb.frame->rotate(90);
    EXPECT_EQ(rgb.frame->width(), 3);
    EXPECT_EQ(rgb.frame->height(), 2);
    EXPECT_EQ(rgb.frame->pitch(), 12);
    EXPECT_EQ(rgb.pixels(), (std::vector<uint32_t>{4, 2, 0, 5, 3, 1}));
    rgb.frame->rotate(270);
    EXPECT_EQ(rgb.pixels(), original);
    rgb.frame->rotate(180);
    EXPECT_EQ(rgb.pixels(), (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
    rgb.frame->rotate(180);
    EXPECT_EQ(rgb.pixels(), original);
    for (int angle : {0, 45, 360, -90}) {
        rgb.frame->rotate(angle);
        EXPECT_EQ(rgb.pixels(), original) << angle;
    }
    rgb.frame->setColorFormat(zq::md::VFC_YUV420P);
    rgb.frame->rotate(90);
    EXPECT_EQ(rgb.frame->width(), 2);
}

TEST(VideoFrame, UpdateCopiesWithinRowsAndHeight)
{
    RgbFrame rgb(2, 2);
    std::memset(rgb.frame->m_buffer, 0, 16);
    // Source rows of 3 pixels, 3 rows: only 2 pixels of each of the first 2 rows land.
    const uint32_t source[9] = {1, 2, 9, 3, 4, 9, 5, 6, 9};
    rgb.frame->update(source, 12, 3);
    EXPECT_EQ(rgb.pixels(), (std::vector<uint32_t>{1, 2, 3, 4}));
    const uint32_t tight[4] = {7, 8, 9, 10};
    rgb.frame->update(tight, 8, 2);
    EXPECT_EQ(rgb.pixels(), (std::vector<uint32_t>{7, 8, 9, 10}));
    // A size changed without reallocation never lets the copy run past the buffer.
    rgb.frame->setSize(4, 4);
    std::vector<uint32_t> big(16, 1);
    rgb.frame->update(big.data(), 16, 4);
    int size = 0;
    rgb.frame->buffer(&size);
    EXPECT_EQ(size, 16);
}

TEST(VideoFrame, BuffersGrowAsWrittenAndCallerBuffersAreDescriptors)
{
    auto* frame = new CoVideoFrame();
    frame->primary()->addRef();
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    frame->appendBuffer(bytes, 3);
    frame->appendBuffer(bytes + 3, 2);
    int size = 0;
    uint8_t* data = frame->buffer(&size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(data, bytes, 5), 0);
    frame->resetPosition();
    frame->write(bytes, 2, 40);
    frame->buffer(&size);
    EXPECT_EQ(size, 5);  // a shorter write keeps the larger buffer
    EXPECT_EQ(frame->pts(), 40);

    frame->setOutputType(zq::md::HOT_CALLER_BUFFER);
    EXPECT_TRUE(frame->construct(1920, 1080, false, nullptr));
    frame->buffer(&size);
    EXPECT_EQ(size, 48);
    frame->setInterlaced(true, false);
    EXPECT_EQ(frame->flags() & 3, 1);
    frame->setInterlaced(true, true);
    EXPECT_EQ(frame->flags() & 3, 3);

    const uint8_t desc[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    frame->setHardwareFrameDesc(desc, 8);
    EXPECT_EQ(std::memcmp(frame->hardwareFrameDesc(&size), desc, 8), 0);
    EXPECT_EQ(size, 8);
    frame->primary()->release();
}

TEST(VideoFrame, UserDataSEIBlocks)
{
    auto* frame = new CoVideoFrame();
    frame->primary()->addRef();
    const uint8_t uuidA[16] = {1}, uuidB[16] = {2};
    const uint8_t payloadA[5] = {10, 11, 12, 13, 14}, payloadB[7] = {20, 21, 22, 23, 24, 25, 26};
    const UserUnregisteredSEIItem2 items[2] = {{uuidA, 5, payloadA}, {uuidB, 7, payloadB}};
    frame->setUserUnregisteredSEI(items, 2);
    const zq::md::UserUnregisteredSEI* block = frame->getUserUnregisteredSEI();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->totalSize, 83);
    EXPECT_EQ(block->count, 2);
    auto* bytes = reinterpret_cast<const uint8_t*>(block);
    EXPECT_EQ(bytes[8], 1);
    int32_t n = 0;
    std::memcpy(&n, bytes + 24, 4);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::memcmp(bytes + 28, payloadA, 5), 0);
    EXPECT_EQ(bytes[34], 2);  // second UUID after 5 payload bytes and the spare byte
    EXPECT_EQ(std::memcmp(bytes + 54, payloadB, 7), 0);

    // A copy of a whole block, and an empty block clears it.
    auto* other = new CoVideoFrame();
    other->primary()->addRef();
    other->setUserUnregisteredSEI(block);
    ASSERT_NE(other->getUserUnregisteredSEI(), nullptr);
    EXPECT_EQ(std::memcmp(other->getUserUnregisteredSEI(), block, 83), 0);
    zq::md::UserUnregisteredSEI empty{8, 0};
    other->setUserUnregisteredSEI(&empty);
    EXPECT_EQ(other->getUserUnregisteredSEI(), nullptr);
    other->primary()->release();
    frame->primary()->release();
}

TEST(SharedMemmoryVideoFrame, OwnerPublishesPixelsThatAReaderProcessMaps)
{
    auto* owner = new CoSharedMemmoryVideoFrame();
    owner->primary()->addRef();
    ASSERT_TRUE(owner->construct(4, 2, true, nullptr));
    ASSERT_TRUE(owner->initFrame());
    char name[256] = {};
    owner->getName(name);
    const int index = SharedMemmoryVideoFrame::s_indexAllocator.load();
    EXPECT_EQ(std::string(name), "SVF_PROCESS_" + std::to_string(getpid()) + "_IDX_" + std::to_string(index));
    int size = 0;
    uint8_t* pixels = owner->buffer(&size);
    ASSERT_EQ(size, 32);
    std::iota(pixels, pixels + 32, 0);

    const pid_t pid = fork();
    if (pid == 0) {
        auto* reader = new CoSharedMemmoryVideoFrame();
        reader->construct(4, 2, false, name);
        if (!reader->initFrame())
            _exit(1);
        int readSize = 0;
        uint8_t* seen = reader->buffer(&readSize);
        if (readSize != 32 || seen[31] != 31)
            _exit(2);
        seen[0] = 0xEE;
        if (!reader->reInitFrame() || reader->buffer(nullptr)[0] != 0xEE)
            _exit(3);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(pixels[0], 0xEE);

    // The next block of this process gets the next index.
    auto* second = new CoSharedMemmoryVideoFrame();
    second->primary()->addRef();
    second->construct(2, 2, true, nullptr);
    ASSERT_TRUE(second->initFrame());
    char secondName[256] = {};
    second->getName(secondName);
    EXPECT_EQ(std::string(secondName), "SVF_PROCESS_" + std::to_string(getpid()) + "_IDX_" + std::to_string(index + 1));
    second->primary()->release();
    owner->primary()->release();
}

TEST(NameValuePairList, KeepsInsertionOrderAndBounds)
{
    auto* list = new NameValuePairList();
    list->append(new NameValuePair("title", "Film"));
    list->append(new NameValuePair("duration", "4000"));
    ASSERT_EQ(list->numPairs(), 2);
    EXPECT_STREQ(list->getAt(0)->key(), "title");
    EXPECT_STREQ(list->getAt(1)->value(), "4000");
    EXPECT_EQ(list->getAt(2), nullptr);
    EXPECT_EQ(list->getAt(-1), nullptr);
    list->release();
}

TEST(AudioFrame, CarriesItsFormat)
{
    auto* frame = new CoAudioFrame();
    frame->addRef();
    frame->construct(2, 48000, 1024, 3, zq::md::ASF_S16);
    const int16_t samples[4] = {1, -1, 2, -2};
    frame->write(samples, sizeof(samples), 90);
    EXPECT_EQ(frame->channel(), 2);
    EXPECT_EQ(frame->sampleRate(), 48000);
    EXPECT_EQ(frame->frameSize(), 1024);
    EXPECT_EQ(frame->sampleFmt(), zq::md::ASF_S16);
    int size = 0;
    EXPECT_EQ(std::memcmp(frame->buffer(&size), samples, 8), 0);
    EXPECT_EQ(frame->pts(), 90);
    EXPECT_EQ(frame->release(), 0u);
}

namespace {

// A pool that counts what comes back, and can fail to take it like a pool out of memory.
class CountingPool : public Recycler {
public:
    void recycleObject(IRecyclableObject* object) override
    {
        ++recycled;
        if (failing)
            throw std::bad_alloc();
        IObject* base = nullptr;
        object->queryInterface("IObject", reinterpret_cast<void**>(&base));
        if (base)
            base->release();  // drops the reference queryInterface added; the frame now waits in the pool
        kept.push_back(object);
    }
    int recycled = 0;
    bool failing = false;
    std::vector<IRecyclableObject*> kept;
};

}  // namespace

// Every way a pooled frame's last reference can go must stay inside the library: none of them throws.
TEST(PooledFrame, LastReleaseNeverThrows)
{
    struct Case {
        const char* name;
        bool detach;
        bool failingPool;
        int recycledExpected;
    };
    const Case cases[] = {
        {"attached: back to the pool", false, false, 1},
        {"detached without being given up: ends itself", true, false, 0},
        {"pool cannot take it: ends itself", false, true, 1},
    };
    for (const Case& c : cases) {
        auto* pool = new CountingPool();
        pool->failing = c.failingPool;
        auto* frame = new CoVideoFrame();
        frame->primary()->addRef();
        frame->construct(4, 4, false, nullptr);
        frame->attachRecycler(pool);
        frame->attachRecycler(pool);  // a second attach is refused quietly
        if (c.detach)
            frame->detachRecycler();
        EXPECT_NO_THROW(frame->primary()->release()) << c.name;
        EXPECT_EQ(pool->recycled, c.recycledExpected) << c.name;
        for (IRecyclableObject* kept : pool->kept)
            kept->internalRelease(true);
        delete pool;
    }
}
