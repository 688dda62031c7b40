// Reading a subtitle file the user loads: any bytes under one of the names the player reads (the first
// byte picks the extension), through the character-set detection, conversion and libass.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "SubtitleTracks.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zq-subfuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::exit(1);
    g_dir = pattern;
    std::atexit([] {
        for (const char* ext : {"srt", "ass", "ssa", "vtt", "sub", "smi", "txt", "mks", "sup", "idx"})
            std::remove((g_dir + "/input." + ext).c_str());
        ::rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* kExtensions[] = {"srt", "ass", "ssa", "vtt", "sub", "smi", "txt", "mks", "sup", "idx"};
    if (size == 0)
        return 0;
    const std::string path = g_dir + "/input." + kExtensions[data[0] % 10];
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    Corvex::SubtitleTracks tracks;
    std::string error;
    tracks.loadFile(path, true, error);
    int32_t first = -1, second = -1;
    (void)tracks.titles(first, second);
    std::remove(path.c_str());
    return 0;
}
