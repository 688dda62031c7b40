#pragma once
// JSON forms of stored settings: top-level fragments, exact 64-bit integers, dates as seconds
// since 2001, bytes as Base64 text, addresses as text, dictionaries whose keys are neither text
// nor integers as alternating key/value arrays. Records bring their own nlohmann to_json/from_json
// (for nlohmann::ordered_json, to keep their field order, or for nlohmann::json).
#include <QUrl>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Defaults/UserDefaults.h"

using ZQJson = nlohmann::ordered_json;

// Thrown inside decoding when a value does not fit the requested type; never leaves the reader.
struct ZQJsonDecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown inside encoding for a value JSON cannot hold (a non-finite number).
struct ZQJsonEncodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace zq_json_detail {
std::string base64Encode(const zq::platform::DefaultsBytes& bytes);
zq::platform::DefaultsBytes base64Decode(const std::string& text);  // throws ZQJsonDecodeError
std::string urlText(const QUrl& url);
QUrl urlFromText(const std::string& text);                           // throws ZQJsonDecodeError
std::optional<zq::platform::DefaultsBytes> dump(const ZQJson& json);  // none when not encodable
std::optional<ZQJson> parse(const zq::platform::DefaultsBytes& bytes);

template <class T>
T checkedInteger(const ZQJson& json) {
  if (json.is_number_unsigned()) {
    const auto v = json.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw ZQJsonDecodeError("integer out of range");
    return static_cast<T>(v);
  }
  if (json.is_number_integer()) {
    const auto v = json.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) throw ZQJsonDecodeError("integer out of range");
    } else {
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) throw ZQJsonDecodeError("integer out of range");
    }
    return static_cast<T>(v);
  }
  if (json.is_number_float()) {
    // A number written with a fraction still reads as an integer when it holds one exactly.
    const double v = json.get<double>();
    if (!std::isfinite(v) || std::trunc(v) != v || v < static_cast<double>(std::numeric_limits<T>::min()) ||
        v >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
      throw ZQJsonDecodeError("not an integer");
    }
    return static_cast<T>(v);
  }
  throw ZQJsonDecodeError("not a number");
}
}  // namespace zq_json_detail

// Records: whatever nlohmann's own to_json/from_json of the type give.
template <class T, class Enable = void>
struct ZQJsonCoding {
  static ZQJson encode(const T& value) {
    if constexpr (nlohmann::detail::has_to_json<ZQJson, T>::value) {
      return ZQJson(value);
    } else {
      return ZQJson(nlohmann::json(value));
    }
  }
  static T decode(const ZQJson& json) {
    if constexpr (nlohmann::detail::has_from_json<ZQJson, T>::value) {
      return json.get<T>();
    } else {
      return nlohmann::json(json).get<T>();
    }
  }
};

template <>
struct ZQJsonCoding<bool> {
  static ZQJson encode(bool value) { return value; }
  static bool decode(const ZQJson& json) {
    if (!json.is_boolean()) throw ZQJsonDecodeError("not a Bool");
    return json.get<bool>();
  }
};

template <class T>
struct ZQJsonCoding<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static ZQJson encode(T value) { return value; }
  static T decode(const ZQJson& json) { return zq_json_detail::checkedInteger<T>(json); }
};

template <class T>
struct ZQJsonCoding<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static ZQJson encode(T value) {
    if (!std::isfinite(value)) throw ZQJsonEncodeError("non-finite number");
    return static_cast<double>(value);
  }
  static T decode(const ZQJson& json) {
    if (!json.is_number()) throw ZQJsonDecodeError("not a number");
    return static_cast<T>(json.get<double>());
  }
};

template <>
struct ZQJsonCoding<std::string> {
  static ZQJson encode(const std::string& value) { return value; }
  static std::string decode(const ZQJson& json) {
    if (!json.is_string()) throw ZQJsonDecodeError("not a text");
    return json.get<std::string>();
  }
};

template <>
struct ZQJsonCoding<zq::platform::DefaultsBytes> {
  static ZQJson encode(const zq::platform::DefaultsBytes& value) { return zq_json_detail::base64Encode(value); }
  static zq::platform::DefaultsBytes decode(const ZQJson& json) {
    if (!json.is_string()) throw ZQJsonDecodeError("bytes are not a text");
    return zq_json_detail::base64Decode(json.get<std::string>());
  }
};

template <>
struct ZQJsonCoding<zq::platform::DefaultsDate> {
  static ZQJson encode(const zq::platform::DefaultsDate& value) {
    return ZQJsonCoding<double>::encode(value.secondsSinceReferenceDate);
  }
  static zq::platform::DefaultsDate decode(const ZQJson& json) {
    return zq::platform::DefaultsDate{ZQJsonCoding<double>::decode(json)};
  }
};

template <>
struct ZQJsonCoding<QUrl> {
  static ZQJson encode(const QUrl& value) { return zq_json_detail::urlText(value); }
  static QUrl decode(const ZQJson& json) {
    if (!json.is_string()) throw ZQJsonDecodeError("address is not a text");
    return zq_json_detail::urlFromText(json.get<std::string>());
  }
};

template <class T>
struct ZQJsonCoding<std::optional<T>> {
  static ZQJson encode(const std::optional<T>& value) {
    return value ? ZQJsonCoding<T>::encode(*value) : ZQJson(nullptr);
  }
  static std::optional<T> decode(const ZQJson& json) {
    if (json.is_null()) return std::nullopt;
    return ZQJsonCoding<T>::decode(json);
  }
};

template <class T, class A>
struct ZQJsonCoding<std::vector<T, A>, std::enable_if_t<!std::is_same_v<std::vector<T, A>, zq::platform::DefaultsBytes>>> {
  static ZQJson encode(const std::vector<T, A>& value) {
    ZQJson array = ZQJson::array();
    for (const T& element : value) array.push_back(ZQJsonCoding<T>::encode(element));
    return array;
  }
  static std::vector<T, A> decode(const ZQJson& json) {
    if (!json.is_array()) throw ZQJsonDecodeError("not a list");
    std::vector<T, A> result;
    result.reserve(json.size());
    for (const ZQJson& element : json) result.push_back(ZQJsonCoding<T>::decode(element));
    return result;
  }
};

template <class K, class V, class C, class A>
struct ZQJsonCoding<std::map<K, V, C, A>> {
  static constexpr bool kTextKeys = std::is_same_v<K, std::string>;
  static constexpr bool kIntegerKeys = std::is_integral_v<K> && !std::is_same_v<K, bool>;

  static ZQJson encode(const std::map<K, V, C, A>& value) {
    if constexpr (kTextKeys || kIntegerKeys) {
      ZQJson object = ZQJson::object();
      for (const auto& [key, element] : value) object[keyText(key)] = ZQJsonCoding<V>::encode(element);
      return object;
    } else {
      ZQJson array = ZQJson::array();
      for (const auto& [key, element] : value) {
        array.push_back(ZQJsonCoding<K>::encode(key));
        array.push_back(ZQJsonCoding<V>::encode(element));
      }
      return array;
    }
  }

  static std::map<K, V, C, A> decode(const ZQJson& json) {
    std::map<K, V, C, A> result;
    if constexpr (kTextKeys || kIntegerKeys) {
      if (!json.is_object()) throw ZQJsonDecodeError("not a dictionary");
      for (const auto& [key, element] : json.items()) result.emplace(keyFromText(key), ZQJsonCoding<V>::decode(element));
    } else {
      if (!json.is_array() || json.size() % 2 != 0) throw ZQJsonDecodeError("not a key/value list");
      for (std::size_t i = 0; i < json.size(); i += 2) {
        result.emplace(ZQJsonCoding<K>::decode(json[i]), ZQJsonCoding<V>::decode(json[i + 1]));
      }
    }
    return result;
  }

 private:
  static std::string keyText(const K& key) {
    if constexpr (kTextKeys) {
      return key;
    } else {
      return std::to_string(key);
    }
  }
  static K keyFromText(const std::string& text) {
    if constexpr (kTextKeys) {
      return text;
    } else {
      // The key must be exactly the decimal text of an integer of the key type.
      const std::optional<ZQJson> number = text.empty() ? std::nullopt : zq_json_detail::parse({text.begin(), text.end()});
      if (!number || !number->is_number_integer()) throw ZQJsonDecodeError("key is not an integer");
      if (std::to_string(zq_json_detail::checkedInteger<K>(*number)) != text) throw ZQJsonDecodeError("key is not an integer");
      return zq_json_detail::checkedInteger<K>(*number);
    }
  }
};

// A value as the bytes stored under its key, and back.
struct ZQJsonData {
  ZQJsonData() = delete;

  // None when the value cannot be encoded (a non-finite number, text that is not UTF-8).
  template <class T>
  static std::optional<zq::platform::DefaultsBytes> encode(const T& value) {
    try {
      return zq_json_detail::dump(ZQJsonCoding<T>::encode(value));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // None for malformed JSON or JSON of another shape than the type.
  template <class T>
  static std::optional<T> decode(const zq::platform::DefaultsBytes& bytes) {
    const std::optional<ZQJson> json = zq_json_detail::parse(bytes);
    if (!json) return std::nullopt;
    try {
      return ZQJsonCoding<T>::decode(*json);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
};
