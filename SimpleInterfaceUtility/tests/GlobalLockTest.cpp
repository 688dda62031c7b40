// Global locks: reference-counted contexts, recursion, and try-lock from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "siu/GlobalLock.h"
#include "siu/Recycler.h"

TEST(GlobalLock, KeysWithoutAContextDoNothing)
{
    int key = 0;
    GlobalLockLock(&key);
    GlobalLockUnlock(&key);
    GlobalLockAddRef(&key);
    GlobalLockRelease(&key);
    EXPECT_FALSE(GLobalLockTryLock(&key));
}

TEST(GlobalLock, RecursiveOnOneThreadExclusiveAcrossThreads)
{
    Recycler pool;  // holds one reference of its lock from construction
    GlobalLockLock(&pool);
    GlobalLockLock(&pool);
    EXPECT_TRUE(GLobalLockTryLock(&pool));
    GlobalLockUnlock(&pool);
    bool otherGot = true;
    std::thread([&] { otherGot = GLobalLockTryLock(&pool); }).join();
    EXPECT_FALSE(otherGot);
    GlobalLockUnlock(&pool);
    GlobalLockUnlock(&pool);
    std::thread([&] {
        otherGot = GLobalLockTryLock(&pool);
        if (otherGot)
            GlobalLockUnlock(&pool);
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(GlobalLock, ContextLivesWhileAnyReferenceDoes)
{
    int key = 0;
    GlobalLockNewInstance(&key);
    GlobalLockAddRef(&key);  // as an attached object does
    GlobalLockRelease(&key);
    EXPECT_TRUE(GLobalLockTryLock(&key));
    GlobalLockUnlock(&key);
    GlobalLockRelease(&key);
    EXPECT_FALSE(GLobalLockTryLock(&key));
}
