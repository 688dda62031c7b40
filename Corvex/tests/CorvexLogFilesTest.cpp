// The engine log's files: readable by the user alone, in a folder of the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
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

// One line written through a logger whose folder lies in the given cache folder; the file's path.
std::string logOneLine(const zqtest::TempDir& cache, const char* value)
{
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string savedText = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    std::string path;
    {
        Corvex::AppleLogger logger("engine_%Y%m%d", 0);
        Corvex::corvexLog("open %s", value);
        path = logger.currentPath();
    }
    if (saved)
        ::setenv("XDG_CACHE_HOME", savedText.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    return path;
}

TEST(EngineLogFiles, AreMade0600InA0700Folder)
{
    zqtest::TempDir cache;
    const std::string path = logOneLine(cache, "a line");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), cache.path() / "Corvex");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(cache.path() / "Corvex"), 0700u);
}

TEST(EngineLogLines, AddressesLoseTokensAndNamesNeverStartALine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"play https://user:pw@cdn.example/v/a.m3u8?token=abc#t=3 now", "play https://cdn.example/v/a.m3u8 now"},
        {"Session, opening \"http://h:8080/s.ts?sig=1\", then rtsp://cam/live",
         "Session, opening \"http://h:8080/s.ts\", then rtsp://cam/live"},
        {"opening /m/evil\n2026/01/01 00:00:00:000 forged", "opening /m/evil\\n2026/01/01 00:00:00:000 forged"},
        {"no address ://x, a\x1b[0m", "no address ://x, a\\x1b[0m"},
        {"file:///m/x y.mp4", "file:///m/x y.mp4"},
    };
    for (const auto& [line, logged] : cases)
        EXPECT_EQ(Corvex::cleanLogLine(line), logged) << line;
}

TEST(EngineLogLines, AFileHoldsTheCleanedLine)
{
    zqtest::TempDir cache;
    const std::string text = zqtest::TempDir::read(logOneLine(cache, "https://h/a.mp4?token=secret\nforged line"));
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
