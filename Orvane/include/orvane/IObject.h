// Root interfaces of the object model every library hands across its border.
// Called by slot order from other libraries: no virtual destructors, objects end in release().
#pragma once
#include <cstdint>

class Recycler;

class IObject {
public:
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    // Sets *out (null when the name is unknown); judge success by *out, not by the result.
    virtual int queryInterface(const char* name, void** out) = 0;
    // 0 for plain objects, 1 for recyclable (pooled) objects.
    virtual int getObjectType() = 0;

protected:
    ~IObject() = default;
};

class IRecyclableObject : public IObject {
public:
    virtual void attachRecycler(Recycler* pool) = 0;
    virtual void detachRecycler() = 0;
    // Called by the pool when it gives the object up; true when the object was deleted at once.
    virtual bool internalRelease(bool detach) = 0;

protected:
    ~IRecyclableObject() = default;
};

// One record of a library's class-factory section (see OrvaneModule.h for the markers).
struct SiuFactory {
    const char* className;
    int (*createObject)(void* outer, const char* interfaceName, void** out);
};
