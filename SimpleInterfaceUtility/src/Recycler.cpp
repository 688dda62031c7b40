// Pool base: owns one reference of its global lock and detaches objects it gave up at shutdown.
#include "siu/Recycler.h"

#include <algorithm>

#include "siu/GlobalLock.h"

Recycler::Recycler()
{
    GlobalLockNewInstance(this);
}

Recycler::~Recycler()
{
    GlobalLockLock(this);
    while (!m_pendingDestroyObjects.empty()) {
        IRecyclableObject* object = m_pendingDestroyObjects.front();
        m_pendingDestroyObjects.pop_front();
        object->detachRecycler();
    }
    GlobalLockUnlock(this);
    GlobalLockRelease(this);
}

void Recycler::addPendingDestroyObject(IRecyclableObject* object)
{
    m_pendingDestroyObjects.push_back(object);
}

void Recycler::removePendingDestroyObject(IRecyclableObject* object)
{
    auto it = std::find(m_pendingDestroyObjects.begin(), m_pendingDestroyObjects.end(), object);
    if (it != m_pendingDestroyObjects.end())
        m_pendingDestroyObjects.erase(it);
    destroyObject(object);
}
