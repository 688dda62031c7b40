// The module's dynamic symbol table holds exactly its interface, and the factory section is walkable.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "OrvaneModuleHost.h"

namespace {

// The lines a command prints about one file.
std::vector<std::string> outputLines(const std::string& command, const std::string& path)
{
    std::vector<std::string> lines;
    const std::string full = command + " '" + path + "'";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe))
        lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

std::set<std::string> definedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    for (const std::string& line : outputLines("nm -D --defined-only", path)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

std::set<std::string> neededLibraries(const std::string& path)
{
    std::set<std::string> names;
    for (const std::string& text : outputLines("readelf -dW", path)) {
        const size_t open = text.find("(NEEDED)");
        const size_t from = text.find('[', open == std::string::npos ? text.size() : open);
        const size_t to = text.find(']', from == std::string::npos ? text.size() : from);
        if (to != std::string::npos)
            names.insert(text.substr(from + 1, to - from - 1));
    }
    return names;
}

}  // namespace

using ModuleExports = OrvaneModuleHost;

// The module's libraries are listed beside it so that each can be loaded on its own: every one comes after
// the listed libraries it needs, and none twice.
TEST_F(ModuleExports, ItsLibrariesAreListedEachAfterWhatItNeeds)
{
    std::ifstream list(modulePath() + ".libs");
    ASSERT_TRUE(list.good());
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);)
        paths.push_back(line);
    ASSERT_GT(paths.size(), 3u);
    std::map<std::string, size_t> position;  // by file name, as the needed entries name them
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_TRUE(std::filesystem::exists(paths[i])) << paths[i];
        const std::string name = std::filesystem::path(paths[i]).filename().string();
        EXPECT_TRUE(position.emplace(name, i).second) << name << " listed twice";
    }
    for (size_t i = 0; i < paths.size(); ++i)
        for (const std::string& dependency : neededLibraries(paths[i])) {
            const auto at = position.find(dependency);
            if (at != position.end()) {
                EXPECT_LT(at->second, i) << paths[i] << " is listed before " << dependency;
            }
        }
    // The decoding libraries the module itself needs are among them.
    for (const std::string& dependency : neededLibraries(modulePath())) {
        if (dependency.rfind("libav", 0) == 0) {
            EXPECT_TRUE(position.count(dependency)) << dependency;
        }
    }
}

// The deinterlacing filter library and its many dependencies are opened only for interlaced pictures.
TEST_F(ModuleExports, LoadingTheModuleLeavesTheFilterLibraryClosed)
{
    const std::set<std::string> needed = neededLibraries(modulePath());
    ASSERT_FALSE(needed.empty());
    for (const std::string& name : needed)
        EXPECT_EQ(name.find("libavfilter"), std::string::npos) << name;
}

TEST_F(ModuleExports, OnlyTheModuleInterfaceIsExported)
{
    const std::set<std::string> allowed = {"InnerCreateOrvane", "SetLogFunction", "CreateFileHelper",
                                           "GetColorTransformMatrix", "ScalePicture",   "FreePictureScaler",
                                           "g_siu_start",       "g_siu_end"};
    const std::set<std::string> exported = definedDynamicSymbols(modulePath());
    ASSERT_FALSE(exported.empty());
    for (const std::string& name : exported)
        EXPECT_TRUE(allowed.count(name)) << "exported beyond the module interface: " << name;
    for (const char* name : {"InnerCreateOrvane", "SetLogFunction", "ScalePicture", "FreePictureScaler", "g_siu_start",
                             "g_siu_end"})
        EXPECT_TRUE(exported.count(name)) << name;
}

TEST_F(ModuleExports, FactorySectionListsTheFrameClassesInOrder)
{
    EXPECT_EQ(*siuStart, 0);
    std::vector<std::string> classes;
    for (const intptr_t* slot = siuStart + 1; slot < siuEnd; ++slot)
        if (auto* record = reinterpret_cast<const SiuFactory*>(*slot))
            classes.emplace_back(record->className);
    EXPECT_EQ(classes, (std::vector<std::string>{"VideoFrame", "SharedMemmoryVideoFrame", "AudioFrame",
                                                 "VTSharedTextureFrame"}));
    EXPECT_EQ(findFactory("videoframe"), nullptr);
    EXPECT_EQ(findFactory("NoSuchClass"), nullptr);
}
