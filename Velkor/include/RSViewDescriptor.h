// What a host hands to initialize as the view: either its own EGL context, current on
// the calling thread (the window's canvas), or a request for an off-screen context.
// View work (attach, resize, detach) belongs to the host's main thread, so the host
// also says how to post a task there.
#pragma once

#include <cstdint>

namespace rs {

enum ViewKind : int32_t {
    ViewKind_HostContext = 0,          // the host's EGL context is current on the calling thread
    ViewKind_OffscreenPbuffer = 1,     // our own context over a pbuffer surface
    ViewKind_OffscreenSurfaceless = 2, // our own context without any surface
};

struct ViewDescriptor {
    int32_t size;    // sizeof(ViewDescriptor)
    int32_t kind;    // ViewKind
    int32_t width;   // off-screen pbuffer size in pixels (at least 1)
    int32_t height;
    float scale;     // pixels per point of the host's canvas; 0 counts as 1
    int32_t reserved;
    void* user;      // handed back to every callback below

    // Runs task(arg) once on the host's main thread. Null: view work runs on the caller.
    void (*postToMainThread)(void (*task)(void* arg), void* arg, void* user);
    // Answers whether the calling thread is the main thread. Null: the process's first thread.
    bool (*isMainThread)(void* user);
    // View work, always on the main thread; each may be null.
    void (*attachView)(void* user);
    void (*resizeView)(void* user, double widthPoints, double heightPoints);
    void (*detachView)(void* user);
};

}  // namespace rs
