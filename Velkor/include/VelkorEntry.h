// The three C entry points of libVelkor and their pointer types for hosts that load
// the module by name with dlopen/dlsym.
#pragma once

#include "IRenderSystem.h"

extern "C" {

typedef void (*VelkorLogFunction)(const char* text, void* user);
typedef bool (*VelkorCancelRoutine)(rs::IRenderSystem* renderSystem, void* data);

typedef rs::IRenderSystem* (*CreateRenderInstanceFn)();
typedef void (*SetLogFunctionFn)(VelkorLogFunction log, void* user);
typedef void (*SetRenderCancelRoutineFn)(VelkorCancelRoutine routine, void* data);

rs::IRenderSystem* CreateRenderInstance();
void SetLogFunction(VelkorLogFunction log, void* user);
void SetRenderCancelRoutine(VelkorCancelRoutine routine, void* data);

}
