// The HLS playlist parser on any text, as a server could send it: parsed as a playlist fetched from a
// network address, then the variant it would choose.
#include <cstdint>
#include <string>

#include "hls/HlsPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HlsPlaylist playlist = ParseHlsPlaylist(text, "http://127.0.0.1:8080/live/index.m3u8");
    if (playlist.segments.size() > kHlsMaxSegments || playlist.variants.size() > kHlsMaxVariants)
        __builtin_trap();
    (void)ChooseHlsVariant(playlist);
    const HlsPlaylist local = ParseHlsPlaylist(text, "/tmp/fuzz/index.m3u8");
    (void)ChooseHlsVariant(local);
    return 0;
}
