// Looks a class up in the library's factory section and creates an instance through it.
#include "siu/ClassFactory.h"

#include <cstring>

const SiuFactory* siuFindFactory(const intptr_t* start, const intptr_t* end, const char* className)
{
    if (!start || !end || !className)
        return nullptr;
    for (const intptr_t* slot = start + 1; slot < end; ++slot) {
        auto* record = reinterpret_cast<const SiuFactory*>(*slot);
        if (record && record->className && std::strcmp(record->className, className) == 0)
            return record;
    }
    return nullptr;
}

int siuCreateInstance(const wchar_t* module, const char* className, const char* interfaceName,
                      IObject* outer, void** out)
{
    const SiuFactory* record = siuFindFactory(&g_siu_start, &g_siu_end, className);
    if (!record || !record->createObject)
        return -1;
    return record->createObject(outer, interfaceName, out);
}
