// Finds the library's own file through the address of one of its functions.
#include "util/PluginDir.h"

#include <dlfcn.h>

#include "videocommon/TextConvert.h"

std::wstring GetPluginLoadDir(const std::wstring& subDir)
{
    Dl_info info{};
    std::string directory;
    if (dladdr(reinterpret_cast<void*>(&GetPluginLoadDir), &info) && info.dli_fname) {
        directory = info.dli_fname;
        const size_t slash = directory.rfind('/');
        directory = slash == std::string::npos ? std::string("./") : directory.substr(0, slash + 1);
    }
    return DuvovArevov::Utf8ToWs(directory) + subDir;
}
