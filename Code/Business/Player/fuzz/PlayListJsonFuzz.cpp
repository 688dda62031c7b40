// The stored playlist's JSON as it may be found on disk: parsed as the store reads it, each element read
// as an entry; an entry that reads writes out and reads back the same. Nothing throws past the reader.
#include <cstdint>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zq::platform::DefaultsBytes bytes(data, data + size);
    const std::optional<ZQJson> json = zq_json_detail::parse(bytes);
    if (!json || !json->is_array())
        return 0;
    for (const ZQJson& element : *json) {
        auto item = ZQPlayerPlayListItem::fromJson(element);
        if (!item)
            continue;
        const ZQJson written = item->toJson();
        auto again = ZQPlayerPlayListItem::fromJson(written);
        if (!again || again->toJson() != written)
            __builtin_trap();
    }
    return 0;
}
