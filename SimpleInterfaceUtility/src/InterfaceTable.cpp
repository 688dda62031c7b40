// Walks a class's interface table for the name a caller asks for.
#include "siu/InterfaceTable.h"

#include <cstring>

int InternalQueryInterface(void* object, const InterfaceEntry* table, const char* name, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!object || !table || !name)
        return -1;
    for (const InterfaceEntry* row = table; row->kind != 0; ++row) {
        if (std::strcmp(row->name.c_str(), name) != 0)
            continue;
        if (row->kind == kInterfaceOffsetCast) {
            *out = static_cast<char*>(object) + row->offset;
            return static_cast<int>(static_cast<IObject*>(*out)->addRef());
        }
        auto delegate = reinterpret_cast<InterfaceDelegate>(row->kind);
        return delegate(object, name, out, row->offset);
    }
    return -1;
}
