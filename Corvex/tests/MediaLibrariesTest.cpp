// The engine layer starts without the media libraries mapped, and opens them when subtitles or durations
// are first read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MediaLibraries.h"

namespace {

bool mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + library + ".so") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(MediaLibraries, AreOpenedOnFirstUseOnly)
{
    for (const char* library : {"libavutil", "libavcodec", "libavformat", "libavfilter"})
        EXPECT_FALSE(mapped(library)) << library << " is mapped before any use";

    const Corvex::MediaLibraries* av = Corvex::mediaLibraries();
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(Corvex::mediaLibraries(), av);
    for (const char* library : {"libavutil", "libavcodec", "libavformat"})
        EXPECT_TRUE(mapped(library)) << library;
    EXPECT_FALSE(mapped("libavfilter"));

    // The table's functions are the libraries' own: a dictionary round trip through them.
    AVDictionary* options = nullptr;
    ASSERT_GE(av->av_dict_set(&options, "protocol_whitelist", "file", 0), 0);
    const AVDictionaryEntry* entry = av->av_dict_get(options, "protocol_whitelist", nullptr, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->value, "file");
    av->av_dict_free(&options);
    EXPECT_EQ(options, nullptr);
}
