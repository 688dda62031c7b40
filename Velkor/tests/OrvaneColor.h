// libOrvane loaded by name for its colour matrices, the way a host reaches them.
#pragma once

#include <dlfcn.h>

#include <string>

#include "orvane/ColorTransform.h"

namespace velkortest {

inline GetColorTransformMatrixFn ColorMatrices() {
    static GetColorTransformMatrixFn fn = [] {
        std::string path = std::string(ZQ_MODULE_DIR) + "/libOrvane.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept loaded for the process
        return handle ? reinterpret_cast<GetColorTransformMatrixFn>(dlsym(handle, "GetColorTransformMatrix")) : nullptr;
    }();
    return fn;
}

}  // namespace velkortest
