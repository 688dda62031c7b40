// The defaults file's JSON as it may be found on disk (damaged, edited by hand, written by another
// version): reading never throws or crashes, and what was read writes out and reads back the same.
#include <cstdint>
#include <string>

#include "Platform/Defaults/DefaultsJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zq::platform::detail;
    const DecodedDefaults first = decodeDefaultsFile(std::string(reinterpret_cast<const char*>(data), size));
    if (!first.parsed)
        return 0;
    // Compared as text: a NaN that round-trips is not equal to itself as a value.
    const std::string written = encodeDefaultsFile(first.values);
    const DecodedDefaults again = decodeDefaultsFile(written);
    if (!again.parsed || !again.skippedKeys.empty() || encodeDefaultsFile(again.values) != written)
        __builtin_trap();
    return 0;
}
