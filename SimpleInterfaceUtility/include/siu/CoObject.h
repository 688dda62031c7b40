// Reference-counted object templates: plain objects and pooled (recyclable) objects.
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>

#include "siu/GlobalLock.h"
#include "siu/InterfaceTable.h"
#include "siu/Recycler.h"

// Inside a class T: declares its table and the lookup CoNormalObject forwards to.
#define SIU_INTERFACE_TABLE()                                                    \
    static const InterfaceEntry* _GetEntries();                                  \
    int internalQueryInterface(const char* name, void** out)                     \
    {                                                                            \
        return InternalQueryInterface(static_cast<void*>(this), _GetEntries(), name, out); \
    }

template <class T>
class CoNormalObject : public T {
public:
    CoNormalObject() = default;

    uint32_t addRef() override { return static_cast<uint32_t>(++m_refCount); }

    uint32_t release() override
    {
        int32_t count = --m_refCount;
        if (count == 0)
            delete this;
        return static_cast<uint32_t>(count);
    }

    int queryInterface(const char* name, void** out) override
    {
        return this->internalQueryInterface(name, out);
    }

    int getObjectType() override { return 0; }

    // Aggregation is not supported: a non-null outer object creates nothing.
    static int createObject(void* outer, const char* interfaceName, void** out)
    {
        if (!out)
            return 0;
        *out = nullptr;
        if (outer)
            return 0;
        auto* object = new CoNormalObject<T>();
        object->m_refCount = 1;
        object->queryInterface(interfaceName, out);
        return static_cast<int>(object->release());
    }

protected:
    std::atomic<int32_t> m_refCount{0};
};

template <class T>
class CoRecyclableObject : public CoNormalObject<T> {
public:
    CoRecyclableObject() = default;

    ~CoRecyclableObject() override
    {
        if (m_lockKey)
            GlobalLockRelease(m_lockKey);
    }

    int getObjectType() override { return 1; }

    uint32_t release() override
    {
        Recycler* key = m_lockKey;
        if (!key) {
            // Never attached: nothing can come back through a pool, so no lock and no guard.
            bool destroyed = false;
            return releaseNoLock(destroyed);
        }
        GlobalLockLock(key);
        uint32_t count;
        if (m_inRelease) {
            // Re-entered from the pool's recycleObject on this thread, which took its own reference.
            count = static_cast<uint32_t>(--this->m_refCount);
        } else {
            m_inRelease = 1;
            bool destroyed = false;
            count = releaseNoLock(destroyed);
            if (!destroyed)
                m_inRelease = 0;
        }
        GlobalLockUnlock(key);
        return count;
    }

    void attachRecycler(Recycler* pool) override
    {
        // One pool for life: a second attach is refused rather than thrown across a library border.
        if (m_lockKey || !pool)
            return;
        m_recycler = pool;
        m_lockKey = pool;
        m_noRecycle = false;
        GlobalLockAddRef(pool);
    }

    void detachRecycler() override { m_recycler = nullptr; }

    bool internalRelease(bool detach) override
    {
        m_noRecycle = true;
        if (this->m_refCount == 0) {
            delete this;
            return true;
        }
        if (detach)
            m_recycler = nullptr;
        else if (m_recycler)
            m_recycler->addPendingDestroyObject(this);
        return false;
    }

    // Never throws: it runs inside release(), which hosts in other libraries call.
    virtual uint32_t releaseNoLock(bool& destroyed) noexcept
    {
        destroyed = false;
        int32_t count = --this->m_refCount;
        if (count != 0)
            return static_cast<uint32_t>(count);
        if (!m_noRecycle && m_recycler) {
            try {
                m_recycler->recycleObject(this);
                return 0;
            } catch (...) {
                // The pool could not take it back (out of memory): the object ends here instead.
            }
        }
        // Given up, or detached from its pool: nothing can take it back, so the last reference ends it.
        if (m_recycler)
            m_recycler->removePendingDestroyObject(this);
        destroyed = true;
        delete this;
        return 0;
    }

    static int createObject(void* outer, const char* interfaceName, void** out)
    {
        if (!out)
            return 0;
        *out = nullptr;
        auto* object = new CoRecyclableObject<T>();
        object->m_refCount = 1;
        int result = object->queryInterface(interfaceName, out);
        if (!*out) {
            delete object;
            return result;
        }
        --object->m_refCount;
        return result;
    }

private:
    Recycler* m_recycler = nullptr;
    Recycler* m_lockKey = nullptr;
    bool m_noRecycle = true;
    int32_t m_inRelease = 0;
};
