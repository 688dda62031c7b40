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

std::map<void*, GlobalLockContext*> g_globalLock;
std::mutex g_globalLockLocker;

// Caller holds g_globalLockLocker.
void dropReference(std::map<void*, GlobalLockContext*>::iterator it)
{
    if (--it->second->refCount == 0) {
        delete it->second;
        g_globalLock.erase(it);
    }
}

}  // namespace

extern "C" {

void GlobalLockNewInstance(void* key)
{
    std::lock_guard<std::mutex> guard(g_globalLockLocker);
    auto it = g_globalLock.find(key);
    if (it != g_globalLock.end())
        ++it->second->refCount;
    else
        g_globalLock.emplace(key, new GlobalLockContext);
}

void GlobalLockAddRef(void* key)
{
    std::lock_guard<std::mutex> guard(g_globalLockLocker);
    auto it = g_globalLock.find(key);
    if (it != g_globalLock.end())
        ++it->second->refCount;
}

void GlobalLockRelease(void* key)
{
    std::lock_guard<std::mutex> guard(g_globalLockLocker);
    auto it = g_globalLock.find(key);
    if (it != g_globalLock.end())
        dropReference(it);
}

void GlobalLockLock(void* key)
{
    GlobalLockContext* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_globalLockLocker);
        auto it = g_globalLock.find(key);
        if (it == g_globalLock.end())
            return;
        context = it->second;
        ++context->refCount;
    }
    // Never wait for an object's mutex while holding the map's mutex.
    context->mutex.lock();
}

void GlobalLockUnlock(void* key)
{
    std::lock_guard<std::mutex> guard(g_globalLockLocker);
    auto it = g_globalLock.find(key);
    if (it == g_globalLock.end())
        return;
    it->second->mutex.unlock();
    dropReference(it);
}

bool GLobalLockTryLock(void* key)
{
    std::lock_guard<std::mutex> guard(g_globalLockLocker);
    auto it = g_globalLock.find(key);
    if (it == g_globalLock.end())
        return false;
    if (!it->second->mutex.try_lock())
        return false;
    ++it->second->refCount;
    return true;
}

}  // extern "C"
