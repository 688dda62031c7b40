// C entry points of libOrvane, as a host resolves them with dlsym after loading the library by name.
#pragma once
#include <cstdint>

#include "orvane/IOrvaneEx.h"

// File name of the decoder module inside the module directory.
#define ORVANE_MODULE_FILE "libOrvane.so"

using OrvaneLogFunction = void (*)(const char* text, void* user);

// Symbol types for dlsym.
using InnerCreateOrvaneFn = zq::md::IOrvaneEx* (*)();
using SetLogFunctionFn = void (*)(OrvaneLogFunction log, void* user);

// g_siu_start (value 0) and g_siu_end bracket an array of `const SiuFactory*`;
// null entries are gaps. A loader walks &g_siu_start + 1 up to &g_siu_end.

extern "C" {
zq::md::IOrvaneEx* InnerCreateOrvane();
void SetLogFunction(OrvaneLogFunction log, void* user);
}
