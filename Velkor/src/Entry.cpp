// Exported entry points: create a render system, set the cancel routine.
#include <mutex>

#include "RenderCancel.h"
#include "Velkor.h"
#include "VelkorEntry.h"

namespace {
std::mutex g_cancelMutex;
VelkorCancelRoutine g_cancelRoutine = nullptr;
void* g_cancelData = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) rs::IRenderSystem* CreateRenderInstance() {
    return new rs::Velkor();
}

extern "C" __attribute__((visibility("default"))) void SetRenderCancelRoutine(VelkorCancelRoutine routine,
                                                                               void* data) {
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    g_cancelRoutine = routine;
    g_cancelData = data;
}

namespace rs {

bool IsRenderCanceled(IRenderSystem* renderSystem) {
    VelkorCancelRoutine routine;
    void* data;
    {
        std::lock_guard<std::mutex> lock(g_cancelMutex);
        routine = g_cancelRoutine;
        data = g_cancelData;
    }
    return routine ? routine(renderSystem, data) : false;
}

}  // namespace rs
