// Process-wide recursive locks keyed by an address (a pool and its objects share one).
#pragma once

extern "C" {
void GlobalLockNewInstance(void* key);
void GlobalLockAddRef(void* key);
void GlobalLockRelease(void* key);
void GlobalLockLock(void* key);
void GlobalLockUnlock(void* key);
bool GLobalLockTryLock(void* key);
}

// Holds the lock of one key for a scope.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(void* key) : m_key(key) { GlobalLockLock(m_key); }
    ~GlobalLockGuard() { GlobalLockUnlock(m_key); }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

private:
    void* m_key;
};
