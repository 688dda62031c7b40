// Reference-counted recursive mutexes in one ordered map under a plain mutex.
#include "siu/GlobalLock.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct GlobalLockContext {
    std::atomic<int32_t> refCount{1};
    std::recursive_mutex mutex;
};

struct LockTable {
    std::map<void*, GlobalLockContext*> locks;
    std::mutex locker;
};

// Never destroyed: a decoder still alive when the process exits (its pool held by the last picture shown)
// locks and releases its context after the static destructors have begun.
LockTable& lockTable()
{
    static LockTable* const table = new LockTable;
    return *table;
}

// Caller holds the table's locker.
void dropReference(std::map<void*, GlobalLockContext*>::iterator it)
{
    if (--it->second->refCount == 0) {
        delete it->second;
        lockTable().locks.erase(it);
    }
}

}  // namespace

extern "C" {

void GlobalLockNewInstance(void* key)
{
    LockTable& table = lockTable();
    std::lock_guard<std::mutex> guard(table.locker);
    auto it = table.locks.find(key);
    if (it != table.locks.end())
        ++it->second->refCount;
    else
        table.locks.emplace(key, new GlobalLockContext);
}

void GlobalLockAddRef(void* key)
{
    LockTable& table = lockTable();
    std::lock_guard<std::mutex> guard(table.locker);
    auto it = table.locks.find(key);
    if (it != table.locks.end())
        ++it->second->refCount;
}

void GlobalLockRelease(void* key)
{
    LockTable& table = lockTable();
    std::lock_guard<std::mutex> guard(table.locker);
    auto it = table.locks.find(key);
    if (it != table.locks.end())
        dropReference(it);
}

void GlobalLockLock(void* key)
{
    GlobalLockContext* context = nullptr;
    {
        LockTable& table = lockTable();
        std::lock_guard<std::mutex> guard(table.locker);
        auto it = table.locks.find(key);
        if (it == table.locks.end())
            return;
        context = it->second;
        ++context->refCount;
    }
    // Never wait for an object's mutex while holding the map's mutex.
    context->mutex.lock();
}

void GlobalLockUnlock(void* key)
{
    LockTable& table = lockTable();
    std::lock_guard<std::mutex> guard(table.locker);
    auto it = table.locks.find(key);
    if (it == table.locks.end())
        return;
    it->second->mutex.unlock();
    dropReference(it);
}

bool GLobalLockTryLock(void* key)
{
    LockTable& table = lockTable();
    std::lock_guard<std::mutex> guard(table.locker);
    auto it = table.locks.find(key);
    if (it == table.locks.end())
        return false;
    if (!it->second->mutex.try_lock())
        return false;
    ++it->second->refCount;
    return true;
}

}  // extern "C"
