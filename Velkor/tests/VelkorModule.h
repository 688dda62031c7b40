// Test support: libVelkor loaded by name from the module directory, and render
// systems on real headless EGL contexts (Mesa llvmpipe where there is no GPU).
#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RSViewDescriptor.h"
#include "VelkorEntry.h"

namespace velkortest {

struct Module {
    void* handle = nullptr;
    CreateRenderInstanceFn create = nullptr;
    SetLogFunctionFn setLog = nullptr;
    SetRenderCancelRoutineFn setCancel = nullptr;

    static Module& get() {
        static Module m = [] {
            Module mod;
            std::string path = std::string(ZQ_MODULE_DIR) + "/libVelkor.so";
            mod.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (mod.handle) {
                mod.create = reinterpret_cast<CreateRenderInstanceFn>(dlsym(mod.handle, "CreateRenderInstance"));
                mod.setLog = reinterpret_cast<SetLogFunctionFn>(dlsym(mod.handle, "SetLogFunction"));
                mod.setCancel = reinterpret_cast<SetRenderCancelRoutineFn>(dlsym(mod.handle, "SetRenderCancelRoutine"));
            }
            return mod;
        }();
        return m;
    }
};

inline rs::ViewDescriptor OffscreenView(rs::ViewKind kind = rs::ViewKind_OffscreenSurfaceless) {
    rs::ViewDescriptor v{};
    v.size = sizeof v;
    v.kind = kind;
    v.width = 16;
    v.height = 16;
    v.scale = 1;
    return v;
}

inline rs::RenderSystemCreationParam Params(int w, int h, int flags) {
    rs::RenderSystemCreationParam p{};
    p.width = w;
    p.height = h;
    p.flags = flags;
    p.sampleCount = 1;
    p.colorType = rs::ColorType_RGBA;
    return p;
}

// Owns one render system on the calling thread; released at the end.
struct RenderSystemHolder {
    rs::IRenderSystem* rs = nullptr;
    rs::ViewDescriptor view{};

    bool make(int flags = 0, rs::ViewKind kind = rs::ViewKind_OffscreenSurfaceless, int w = 32, int h = 32) {
        Module& m = Module::get();
        if (!m.create) return false;
        rs = m.create();
        view = OffscreenView(kind);
        auto p = Params(w, h, flags);
        return rs->initialize(&view, &p, nullptr);
    }
    ~RenderSystemHolder() {
        if (rs) rs->release();
    }
};

// Waits until pred holds or a generous limit passes; answers pred's last value.
inline bool WaitFor(const std::function<bool()>& pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Texture contents through the test's own read path (not the library's map).
inline std::vector<uint8_t> ReadTexture(GLenum target, GLuint name, GLenum format, GLenum type, size_t bytes) {
    std::vector<uint8_t> out(bytes + 64, 0xEE);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(target, name);
    glGetTexImage(target, 0, format, type, out.data());
    glBindTexture(target, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    out.resize(bytes);
    return out;
}

inline bool CurrentEglContextIsSet() {
    eglBindAPI(EGL_OPENGL_API);
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

}  // namespace velkortest
