// Frames made by the module's factories: reference counts, lookup by name, pools and recycling.
#include <list>

#include "OrvaneModuleHost.h"
#include "orvane/FrameBuffer.h"
#include "siu/Recycler.h"

using zq::md::IAudioFrameBuffer;
using zq::md::IFrameBuffer;
using zq::md::ISharedObject;
using zq::md::IVideoFrameBuffer;

using ObjectModel = OrvaneModuleHost;

namespace {

struct QueryCase {
    const char* className;
    const char* interfaceName;
    bool found;
    bool samePointer;  // as the object's IObject pointer
};

const QueryCase kQueryCases[] = {
    {"VideoFrame", "IObject", true, true},
    {"VideoFrame", "IFrameBuffer", true, true},
    {"VideoFrame", "IVideoFrameBuffer", true, true},
    {"VideoFrame", "IRecyclableObject", true, false},
    {"VideoFrame", "ISharedObject", false, false},
    {"VideoFrame", "ivideoframebuffer", false, false},
    {"VideoFrame", "zq::md::IVideoFrameBuffer", false, false},
    {"SharedMemmoryVideoFrame", "IVideoFrameBuffer", true, true},
    {"SharedMemmoryVideoFrame", "IRecyclableObject", true, false},
    {"SharedMemmoryVideoFrame", "ISharedObject", true, false},
    {"AudioFrame", "IAudioFrameBuffer", true, true},
    {"AudioFrame", "IFrameBuffer", true, true},
    {"AudioFrame", "IVideoFrameBuffer", false, false},
    {"AudioFrame", "IRecyclableObject", false, false},
};

// A pool on the host side: recycled frames come back here.
class TestPool : public Recycler {
public:
    void recycleObject(IRecyclableObject* object) override
    {
        ++recycled;
        free.push_back(object);
        if (alsoRelease) {
            IObject* other = alsoRelease;
            alsoRelease = nullptr;
            other->release();  // a second frame of this pool, from inside recycling
        }
    }
    void destroyObject(IRecyclableObject* object) override { ++destroyed; }
    int recycled = 0;
    int destroyed = 0;
    std::list<IRecyclableObject*> free;
    IObject* alsoRelease = nullptr;
};

IRecyclableObject* recyclableOf(IObject* object)
{
    void* out = nullptr;
    object->queryInterface("IRecyclableObject", &out);
    auto* recyclable = static_cast<IRecyclableObject*>(out);
    if (recyclable)
        recyclable->release();  // drop the query's reference; the caller keeps its own
    return recyclable;
}

}  // namespace

TEST_F(ObjectModel, QueryInterfaceByName)
{
    for (const QueryCase& c : kQueryCases) {
        SCOPED_TRACE(std::string(c.className) + "/" + c.interfaceName);
        auto* object = createObject<IObject>(c.className, "IObject");
        ASSERT_NE(object, nullptr);
        void* out = reinterpret_cast<void*>(1);
        object->queryInterface(c.interfaceName, &out);
        EXPECT_EQ(out != nullptr, c.found);
        if (out) {
            EXPECT_EQ(out == static_cast<void*>(object), c.samePointer);
            // The query added one reference: the next addRef reports 3.
            EXPECT_EQ(object->addRef(), 3u);
            EXPECT_EQ(object->release(), 2u);
            static_cast<IObject*>(out)->release();
        }
        EXPECT_EQ(object->release(), 0u);
    }
}

TEST_F(ObjectModel, FactoriesHandOutOneReference)
{
    auto* video = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getObjectType(), 1);
    EXPECT_EQ(video->addRef(), 2u);
    EXPECT_EQ(video->release(), 1u);
    EXPECT_EQ(video->width(), 0);
    EXPECT_EQ(video->bitsPerChannel(), 8);
    int size = -1;
    EXPECT_EQ(video->buffer(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(video->buffer(nullptr), nullptr);
    ASSERT_NE(video->getHDRMetadata(), nullptr);
    EXPECT_EQ(video->getHDRMetadata()->hasMasteringDisplay, 0);
    // Never attached to a pool: the last release deletes it.
    EXPECT_EQ(video->release(), 0u);

    auto* audio = createObject<IAudioFrameBuffer>("AudioFrame", "IAudioFrameBuffer");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getObjectType(), 0);
    EXPECT_EQ(audio->release(), 0u);

    // Unknown interface or an outer object: nothing comes out.
    EXPECT_EQ(createObject<IObject>("VideoFrame", "IUnknown"), nullptr);
    EXPECT_EQ(createObject<IObject>("AudioFrame", "IAudioFrameBuffer", reinterpret_cast<void*>(0x10)), nullptr);
}

TEST_F(ObjectModel, SharedFrameWithoutBlockLeavesNameUntouched)
{
    auto* frame = createObject<IObject>("SharedMemmoryVideoFrame", "IObject");
    ASSERT_NE(frame, nullptr);
    void* out = nullptr;
    frame->queryInterface("ISharedObject", &out);
    ASSERT_NE(out, nullptr);
    char name[256] = "unchanged";
    static_cast<ISharedObject*>(out)->getName(name);
    EXPECT_STREQ(name, "unchanged");
    static_cast<ISharedObject*>(out)->release();
    EXPECT_EQ(frame->release(), 0u);
}

TEST_F(ObjectModel, PooledFramesReturnToTheirPool)
{
    TestPool pool;
    auto* frame = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
    ASSERT_NE(frame, nullptr);
    IRecyclableObject* recyclable = recyclableOf(frame);
    ASSERT_NE(recyclable, nullptr);
    recyclable->attachRecycler(&pool);
    // A second attach is refused without an exception crossing into the host.
    TestPool other;
    EXPECT_NO_THROW(recyclable->attachRecycler(&other));

    // Lent out and returned twice: the same object comes back each time.
    EXPECT_EQ(frame->release(), 0u);
    EXPECT_EQ(pool.recycled, 1);
    frame->addRef();
    EXPECT_EQ(frame->release(), 0u);
    EXPECT_EQ(pool.recycled, 2);
    EXPECT_EQ(other.recycled, 0);
    ASSERT_EQ(pool.free.size(), 2u);
    EXPECT_EQ(pool.free.front(), recyclable);

    // Given up while idle: deleted at once.
    EXPECT_TRUE(recyclable->internalRelease(true));
}

TEST_F(ObjectModel, ReleasingAnotherFrameInsideRecyclingDoesNotDeadlock)
{
    TestPool pool;
    auto* first = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
    auto* second = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
    ASSERT_TRUE(first && second);
    recyclableOf(first)->attachRecycler(&pool);
    recyclableOf(second)->attachRecycler(&pool);
    pool.alsoRelease = second;
    first->release();
    EXPECT_EQ(pool.recycled, 2);
    for (IRecyclableObject* object : pool.free)
        EXPECT_TRUE(object->internalRelease(true));
}

TEST_F(ObjectModel, FrameLentOutWhenItsPoolShutsDownStaysValid)
{
    IVideoFrameBuffer* lent = nullptr;
    {
        TestPool pool;
        lent = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
        ASSERT_NE(lent, nullptr);
        IRecyclableObject* recyclable = recyclableOf(lent);
        recyclable->attachRecycler(&pool);
        // The holder still has it: the pool puts it on its pending list, then detaches it at shutdown.
        EXPECT_FALSE(recyclable->internalRelease(false));
    }
    EXPECT_EQ(lent->width(), 0);
    EXPECT_EQ(lent->addRef(), 2u);
    EXPECT_EQ(lent->release(), 1u);
    EXPECT_EQ(lent->release(), 0u);
}

TEST_F(ObjectModel, GivenUpFrameLeavesThePendingListAtItsLastRelease)
{
    TestPool pool;
    auto* frame = createObject<IVideoFrameBuffer>("VideoFrame", "IVideoFrameBuffer");
    ASSERT_NE(frame, nullptr);
    IRecyclableObject* recyclable = recyclableOf(frame);
    recyclable->attachRecycler(&pool);
    EXPECT_FALSE(recyclable->internalRelease(false));
    EXPECT_EQ(frame->release(), 0u);
    EXPECT_EQ(pool.recycled, 0);  // deleted, not recycled
    EXPECT_EQ(pool.destroyed, 1);
}
