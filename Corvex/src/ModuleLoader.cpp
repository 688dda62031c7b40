#include "ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "Corvex/AppleLogger.h"
#include "EngineThreads.h"

namespace Corvex {
namespace fs = std::filesystem;

namespace {

std::string executableDirectory()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// The libraries a module needs, one at a time and each after its own, as listed beside it at build time.
// A module loaded in one piece holds the loader's lock for all of them at once, and every thread start
// and library load of the window waits for it. A line that does not load is left to the module's own load.
void loadLibrariesOf(const std::string& module)
{
    std::ifstream list(module + ".libs");
    std::string path;
    int loaded = 0;
    while (std::getline(list, path))
        if (!path.empty() && dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))  // kept for the process, as the module
            ++loaded;
    if (loaded)
        corvexLog("modules, %d libraries of %s loaded ahead", loaded, fs::path(module).filename().c_str());
}

void orvaneLog(const char* text, void*) { corvexLog("[Orvane] %s", text ? text : ""); }
void velkorLog(const char* text, void*) { corvexLog("[Velkor] %s", text ? text : ""); }

}  // namespace

std::string moduleDirectory()
{
    // One override for hosts and test runs that keep the modules elsewhere.
    if (const char* dir = std::getenv("CORVEX_MODULE_DIR"); dir && *dir)
        return dir;
    if (const char* dir = std::getenv("ZQ_MODULE_DIR"); dir && *dir && fs::exists(fs::path(dir) / ORVANE_MODULE_FILE))
        return dir;
    fs::path exeDir = executableDirectory();
    std::vector<fs::path> candidates = {exeDir / "modules", exeDir.parent_path() / "modules",
                                        exeDir.parent_path() / "lib" / "quorvel" / "modules", exeDir};
    for (const fs::path& c : candidates)
        if (fs::exists(c / ORVANE_MODULE_FILE))
            return c.lexically_normal().string();
    return (exeDir.parent_path() / "modules").lexically_normal().string();
}

const Modules& modules()
{
    // Never destroyed: a load still running when the process exits (a quit while the window was being
    // made) goes on writing into it while exit destroys the statics.
    static Modules& loaded = *new Modules;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded.directory = moduleDirectory();
        std::string orvane = loaded.directory + "/" + ORVANE_MODULE_FILE;
        loadLibrariesOf(orvane);
        loaded.orvaneHandle = dlopen(orvane.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded.orvaneHandle) {
            loaded.orvaneError = dlerror();
            corvexLog("modules, cannot load %s: %s", orvane.c_str(), loaded.orvaneError.c_str());
        } else {
            loaded.createOrvane = reinterpret_cast<InnerCreateOrvaneFn>(dlsym(loaded.orvaneHandle, "InnerCreateOrvane"));
            if (auto setLog = reinterpret_cast<::SetLogFunctionFn>(dlsym(loaded.orvaneHandle, "SetLogFunction")))
                setLog(&orvaneLog, nullptr);
        }
        std::string velkor = loaded.directory + "/libVelkor.so";
        loadLibrariesOf(velkor);
        loaded.velkorHandle = dlopen(velkor.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded.velkorHandle) {
            loaded.velkorError = dlerror();
            corvexLog("modules, cannot load %s: %s", velkor.c_str(), loaded.velkorError.c_str());
        } else {
            loaded.createRender = reinterpret_cast<CreateRenderInstanceFn>(dlsym(loaded.velkorHandle, "CreateRenderInstance"));
            using VelkorSetLog = void (*)(VelkorLogFunction, void*);
            if (auto setLog = reinterpret_cast<VelkorSetLog>(dlsym(loaded.velkorHandle, "SetLogFunction")))
                setLog(&velkorLog, nullptr);
        }
        finishEngineThreadsAtExit();
        corvexLog("modules, directory:%s, orvane:%s, velkor:%s", loaded.directory.c_str(),
                  loaded.createOrvane ? "loaded" : "missing", loaded.createRender ? "loaded" : "missing");
    });
    return loaded;
}

}  // namespace Corvex
