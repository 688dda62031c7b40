// The stored torrent task list as it may be found on disk: decoded as the task list reads it back at
// start; a list that decodes writes out and reads back the same. Nothing throws past the reader.
#include <cstdint>
#include <cstdlib>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zq::platform::DefaultsBytes bytes(data, data + size);
    const auto tasks = ZQJsonData::decode<std::vector<ZQPlayerBTTaskItemPtr>>(bytes);
    if (!tasks)
        return 0;
    const auto written = ZQJsonData::encode(*tasks);
    // Names that are not UTF-8 have no stored form: such a list is not written at all.
    if (!written)
        return 0;
    const auto again = ZQJsonData::decode<std::vector<ZQPlayerBTTaskItemPtr>>(*written);
    if (!again || ZQJsonData::encode(*again) != written)
        std::abort();
    return 0;
}
