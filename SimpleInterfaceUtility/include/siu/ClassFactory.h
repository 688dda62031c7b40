// Class factories found by class name between a library's g_siu_start and g_siu_end markers.
#pragma once
#include <cstdint>

#include "orvane/IObject.h"

// Defined once per library by its factory section.
extern "C" const intptr_t g_siu_start;
extern "C" const intptr_t g_siu_end;

// The module argument is ignored; *out is untouched when no class of that name is registered.
int siuCreateInstance(const wchar_t* module, const char* className, const char* interfaceName,
                      IObject* outer, void** out);

// Visits the factory records of a section given by its two markers, skipping gaps.
const SiuFactory* siuFindFactory(const intptr_t* start, const intptr_t* end, const char* className);
