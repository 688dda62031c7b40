#include "MediaLibraries.h"

#include <dlfcn.h>

#include <mutex>

#include "Corvex/AppleLogger.h"

namespace Corvex {
namespace {

// The major versions these headers describe: a library of another major would not match them.
constexpr const char* kFiles[] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                  "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                  "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
enum Library { avutil, avcodec, avformat };

}  // namespace

const MediaLibraries* mediaLibraries()
{
    static MediaLibraries table;
    static const MediaLibraries* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handles[3] = {};
        for (int i = 0; i < 3; ++i) {
            handles[i] = dlopen(kFiles[i], RTLD_NOW | RTLD_LOCAL);  // kept for the process
            if (!handles[i]) {
                corvexLog("media libraries, cannot load %s: %s", kFiles[i], dlerror());
                return;
            }
        }
        bool complete = true;
#define CORVEX_MEDIA_BIND(library, name)                                                                           \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handles[library], #name));                           \
    if (!table.name) {                                                                                             \
        corvexLog("media libraries, %s lacks %s", kFiles[library], #name);                                         \
        complete = false;                                                                                          \
    }
        CORVEX_MEDIA_FUNCTIONS(CORVEX_MEDIA_BIND)
#undef CORVEX_MEDIA_BIND
        if (complete)
            loaded = &table;
    });
    return loaded;
}

}  // namespace Corvex
