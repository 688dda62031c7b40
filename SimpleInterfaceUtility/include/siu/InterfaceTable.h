// Per-class interface tables and the lookup of an interface by its name.
#pragma once
#include <cstdint>
#include <string>

#include "orvane/IObject.h"

// kind: 1 = plain offset cast; 0 = end of table; anything else is a delegate
// int (*)(void* object, const char* name, void** out, intptr_t offset).
struct InterfaceEntry {
    std::string name;
    intptr_t offset;
    intptr_t kind;
};

using InterfaceDelegate = int (*)(void* object, const char* name, void** out, intptr_t offset);

constexpr intptr_t kInterfaceOffsetCast = 1;

// Sets *out to null first; on a match adds a reference through the found interface.
int InternalQueryInterface(void* object, const InterfaceEntry* table, const char* name, void** out);

// Byte offset of Base inside Class (a probe address stands in for an object).
template <class Class, class Base>
intptr_t siuBaseOffset() {
    constexpr intptr_t probe = 0x1000;
    return reinterpret_cast<intptr_t>(static_cast<Base*>(reinterpret_cast<Class*>(probe))) - probe;
}
