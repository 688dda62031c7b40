// Reading the raw data entry of a key.
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

std::optional<zq::platform::DefaultsBytes> ZQUserDefaults::storedData(const std::string& key,
                                                                       zq::platform::UserDefaults& store) {
  const std::optional<zq::platform::DefaultsValue> value = store.object(key);
  if (!value) return std::nullopt;
  const zq::platform::DefaultsBytes* bytes = value->get<zq::platform::DefaultsBytes>();
  if (bytes == nullptr) return std::nullopt;
  return *bytes;
}
