// Finds the module directory and loads libOrvane.so and libVelkor.so by name, once per process.
#pragma once
#include <string>

#include "VelkorEntry.h"
#include "orvane/OrvaneModule.h"

namespace Corvex {

struct Modules {
    std::string directory;
    void* orvaneHandle = nullptr;
    void* velkorHandle = nullptr;
    InnerCreateOrvaneFn createOrvane = nullptr;
    CreateRenderInstanceFn createRender = nullptr;
    std::string orvaneError;
    std::string velkorError;
};

// Directory of the modules: $CORVEX_MODULE_DIR, else beside the program ("modules" next to or
// above the executable's folder, or lib/quorvel/modules of an install prefix).
std::string moduleDirectory();
// Loaded on first use; the handles are never closed (frames may outlive any one engine).
const Modules& modules();

}  // namespace Corvex
