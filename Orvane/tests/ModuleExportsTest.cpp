// The module's dynamic symbol table holds exactly its interface, and the factory section is walkable.
#include <cstdio>
#include <set>
#include <sstream>

#include "OrvaneModuleHost.h"

namespace {

std::set<std::string> definedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

}  // namespace

using ModuleExports = OrvaneModuleHost;

TEST_F(ModuleExports, OnlyTheModuleInterfaceIsExported)
{
    const std::set<std::string> allowed = {"InnerCreateOrvane", "SetLogFunction", "CreateFileHelper",
                                           "GetColorTransformMatrix", "g_siu_start", "g_siu_end"};
    const std::set<std::string> exported = definedDynamicSymbols(modulePath());
    ASSERT_FALSE(exported.empty());
    for (const std::string& name : exported)
        EXPECT_TRUE(allowed.count(name)) << "exported beyond the module interface: " << name;
    for (const char* name : {"InnerCreateOrvane", "SetLogFunction", "g_siu_start", "g_siu_end"})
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
