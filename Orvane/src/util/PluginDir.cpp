// Finds the library's own file through the address of one of its functions.
#include "util/PluginDir.h"

#include <dlfcn.h>

#include "videocommon/TextConvert.h"

std::wstring GetPluginLoadDir(const std::wstring& subDir)
{
    Dl_info info{};
    std::string directory;
    if (dladdr(reinterpret_cast<void*>(&GetPluginLoadDir), &info) && info.dli_fname)
        directory = info.dli_fname;
    const size_t slash = directory.rfind('/');
    // Without a folder of our own there is no plug-in folder: never the current directory.
    if (slash == std::string::npos)
        return {};
    return DuvovArevov::Utf8ToWs(directory.substr(0, slash + 1)) + subDir;
}
