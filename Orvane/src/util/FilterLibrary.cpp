#include "util/FilterLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "videocommon/MediaLog.h"

namespace {

template <typename Fn>
bool bind(void* handle, const char* name, Fn& out)
{
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

const FilterLibrary* FilterLibrary::get()
{
    static FilterLibrary library;
    static const FilterLibrary* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // The major version this module was built against: another one would not match these headers.
        const char* file = "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR);
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);  // kept for the process
        if (!handle) {
            MediaLog("FilterLibrary, cannot load %s: %s, pictures are not deinterlaced", file, dlerror());
            return;
        }
        FilterLibrary& f = library;
        if (bind(handle, "avfilter_graph_alloc", f.graphAlloc) && bind(handle, "avfilter_graph_free", f.graphFree) &&
            bind(handle, "avfilter_graph_create_filter", f.graphCreateFilter) &&
            bind(handle, "avfilter_graph_config", f.graphConfig) && bind(handle, "avfilter_get_by_name", f.getByName) &&
            bind(handle, "avfilter_link", f.link) && bind(handle, "av_buffersrc_add_frame_flags", f.sourceAddFrame) &&
            bind(handle, "av_buffersink_get_frame", f.sinkGetFrame))
            loaded = &library;
        else
            MediaLog("FilterLibrary, %s lacks a function: %s, pictures are not deinterlaced", file, dlerror());
    });
    return loaded;
}
