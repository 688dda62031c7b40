#pragma once
// Settings kept as JSON data in the defaults store: a read gives no value for a missing key or
// data that does not decode as the type; writing no value removes the key.
#include <optional>
#include <string>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQUserDefaults {
 public:
  ZQUserDefaults() = delete;

  // From the application's standard store.
  template <class T>
  static std::optional<T> decodable(const std::string& key) {
    return decodable<T>(key, zq::platform::UserDefaults::standard());
  }
  template <class T>
  static void setObject(const std::optional<T>& value, const std::string& key) {
    setObject<T>(value, key, zq::platform::UserDefaults::standard());
  }

  // From a given store.
  template <class T>
  static std::optional<T> decodable(const std::string& key, zq::platform::UserDefaults& store) {
    const std::optional<zq::platform::DefaultsBytes> data = storedData(key, store);
    if (!data) return std::nullopt;
    return ZQJsonData::decode<T>(*data);
  }
  template <class T>
  static void setObject(const std::optional<T>& value, const std::string& key, zq::platform::UserDefaults& store) {
    if (!value) {
      store.removeObject(key);
      return;
    }
    // A value that cannot be encoded leaves the stored entry as it was.
    if (std::optional<zq::platform::DefaultsBytes> data = ZQJsonData::encode<T>(*value)) {
      store.set(key, std::move(*data));
    }
  }

 private:
  // The data under the key; none when absent or when the entry is not data.
  static std::optional<zq::platform::DefaultsBytes> storedData(const std::string& key,
                                                                zq::platform::UserDefaults& store);
};
