// Base of every object pool: recyclable objects return here instead of being deleted.
#pragma once
#include <list>

#include "orvane/IObject.h"

class Recycler {
public:
    Recycler();
    virtual ~Recycler();
    Recycler(const Recycler&) = delete;
    Recycler& operator=(const Recycler&) = delete;

    // Called (under the pool's global lock) when an attached object's last reference goes.
    virtual void recycleObject(IRecyclableObject* object) {}
    virtual void destroyObject(IRecyclableObject* object) {}

    void addPendingDestroyObject(IRecyclableObject* object);
    void removePendingDestroyObject(IRecyclableObject* object);

protected:
    // Objects given up by the pool while a user still holds them; guarded by the pool's lock.
    std::list<IRecyclableObject*> m_pendingDestroyObjects;
};
