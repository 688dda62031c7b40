// The engine log's files: readable by the user alone, in a folder of the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Corvex/AppleLogger.h"
#include "zqtest/TempDir.h"

namespace {

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

TEST(EngineLogFiles, AreMade0600InA0700Folder)
{
    zqtest::TempDir cache;
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string savedText = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    std::string path;
    {
        Corvex::AppleLogger logger("engine_%Y%m%d", 0);
        Corvex::corvexLog("open %s", "a line");
        path = logger.currentPath();
    }
    if (saved)
        ::setenv("XDG_CACHE_HOME", savedText.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), cache.path() / "Corvex");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(cache.path() / "Corvex"), 0700u);
}

}  // namespace
