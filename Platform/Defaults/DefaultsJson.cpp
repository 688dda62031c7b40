// Encoding and decoding of the defaults file (nlohmann-json keeps 64-bit integers exact and
// tells integers from doubles).
#include "Platform/Defaults/DefaultsJson.h"

#include <QByteArray>
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zq::platform::detail {

namespace {

using nlohmann::json;

constexpr const char* kDataTag = "$data";
constexpr const char* kDateTag = "$date";
constexpr const char* kDoubleTag = "$double";
constexpr const char* kStringTag = "$string";  // text that is not valid UTF-8, as base64 bytes
constexpr const char* kDictTag = "$dict";      // a dictionary with keys that look like tags

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), as JSON requires.
bool isValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

std::string toBase64(const void* data, std::size_t size) {
  return QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)).toBase64().toStdString();
}

std::string fromBase64(const json& j) {
  if (!j.is_string()) throw std::runtime_error("base64 value is not text");
  const auto& text = j.get_ref<const std::string&>();
  auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
  if (!result) throw std::runtime_error("bad base64");
  return result.decoded.toStdString();
}

json tagged(const char* tag, json inner) {
  json j = json::object();
  j[tag] = std::move(inner);
  return j;
}

json encodeDouble(double d) {
  if (std::isnan(d)) return tagged(kDoubleTag, "nan");
  if (std::isinf(d)) return tagged(kDoubleTag, d > 0 ? "inf" : "-inf");
  return json(d);
}

double decodeDouble(const json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_object() && j.size() == 1 && j.contains(kDoubleTag) && j[kDoubleTag].is_string()) {
    const auto& s = j[kDoubleTag].get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<double>::infinity();
    if (s == "-inf") return -std::numeric_limits<double>::infinity();
  }
  throw std::runtime_error("not a double");
}

json encodeValue(const DefaultsValue& value);

json encodeDictionary(const DefaultsDictionary& dict) {
  json j = json::object();
  bool needsWrap = false;
  for (const auto& [key, v] : dict) {
    if (!key.empty() && key[0] == '$') needsWrap = true;
    // Keys that are not UTF-8 cannot be JSON keys; the dictionary goes as a list of pairs.
    if (!isValidUtf8(key)) {
      json pairs = json::array();
      for (const auto& [k, item] : dict) pairs.push_back(json::array({encodeValue(DefaultsValue(k)), encodeValue(item)}));
      return tagged(kDictTag, std::move(pairs));
    }
    j[key] = encodeValue(v);
  }
  // A plain object never has "$" keys, so a one-key "$" object is always a tag.
  return needsWrap ? tagged(kDictTag, std::move(j)) : j;
}

json encodeValue(const DefaultsValue& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return json(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return json(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return encodeDouble(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (isValidUtf8(v)) return json(v);
          return tagged(kStringTag, toBase64(v.data(), v.size()));
        } else if constexpr (std::is_same_v<T, DefaultsBytes>) {
          return tagged(kDataTag, toBase64(v.data(), v.size()));
        } else if constexpr (std::is_same_v<T, DefaultsDate>) {
          return tagged(kDateTag, encodeDouble(v.secondsSinceReferenceDate));
        } else if constexpr (std::is_same_v<T, DefaultsArray>) {
          json array = json::array();
          for (const auto& item : v) array.push_back(encodeValue(item));
          return array;
        } else {
          return encodeDictionary(v);
        }
      },
      value.value);
}

DefaultsValue decodeValue(const json& j);

DefaultsValue decodeTagged(const std::string& tag, const json& inner) {
  if (tag == kDataTag) {
    const std::string bytes = fromBase64(inner);
    return DefaultsValue(DefaultsBytes(bytes.begin(), bytes.end()));
  }
  if (tag == kStringTag) return DefaultsValue(fromBase64(inner));
  if (tag == kDateTag) return DefaultsValue(DefaultsDate{decodeDouble(inner)});
  if (tag == kDoubleTag) return DefaultsValue(decodeDouble(tagged(kDoubleTag, inner)));
  if (tag == kDictTag) {
    DefaultsDictionary dict;
    if (inner.is_object()) {
      for (auto it = inner.begin(); it != inner.end(); ++it) dict[it.key()] = decodeValue(it.value());
    } else if (inner.is_array()) {
      for (const auto& pair : inner) {
        if (!pair.is_array() || pair.size() != 2) throw std::runtime_error("bad dictionary pair");
        const DefaultsValue key = decodeValue(pair[0]);
        if (!key.is<std::string>()) throw std::runtime_error("dictionary key is not text");
        dict[*key.get<std::string>()] = decodeValue(pair[1]);
      }
    } else {
      throw std::runtime_error("bad dictionary");
    }
    return DefaultsValue(std::move(dict));
  }
  throw std::runtime_error("unknown tag " + tag);
}

// Deeper than any value the program stores; a file nested past it (damaged, or made to exhaust the stack)
// has that entry skipped instead.
constexpr int kMaxNesting = 200;
thread_local int t_nesting = 0;

DefaultsValue decodeValue(const json& j) {
  struct Nesting {
    Nesting() {
      if (++t_nesting > kMaxNesting) {
        --t_nesting;
        throw std::runtime_error("nested too deeply");
      }
    }
    ~Nesting() { --t_nesting; }
  } nesting;
  switch (j.type()) {
    case json::value_t::boolean:
      return DefaultsValue(j.get<bool>());
    case json::value_t::number_integer:
      return DefaultsValue(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return DefaultsValue(static_cast<std::int64_t>(u));
      }
      return DefaultsValue(static_cast<double>(u));
    }
    case json::value_t::number_float:
      return DefaultsValue(j.get<double>());
    case json::value_t::string:
      return DefaultsValue(j.get<std::string>());
    case json::value_t::array: {
      DefaultsArray array;
      array.reserve(j.size());
      for (const auto& item : j) array.push_back(decodeValue(item));
      return DefaultsValue(std::move(array));
    }
    case json::value_t::object: {
      if (j.size() == 1 && !j.begin().key().empty() && j.begin().key()[0] == '$') {
        return decodeTagged(j.begin().key(), j.begin().value());
      }
      DefaultsDictionary dict;
      for (auto it = j.begin(); it != j.end(); ++it) dict[it.key()] = decodeValue(it.value());
      return DefaultsValue(std::move(dict));
    }
    default:
      throw std::runtime_error("value has no defaults type");
  }
}

}  // namespace

std::string encodeDefaultsFile(const DefaultsDictionary& values) {
  json root = json::object();
  for (const auto& [key, value] : values) {
    if (isValidUtf8(key)) {
      root[key] = encodeValue(value);
    } else {
      qWarning("defaults: key is not UTF-8 text and is kept in memory only");
    }
  }
  return root.dump(1, '\t') + "\n";
}

DecodedDefaults decodeDefaultsFile(const std::string& text) {
  DecodedDefaults result;
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return result;
  result.parsed = true;
  for (auto it = root.begin(); it != root.end(); ++it) {
    try {
      result.values[it.key()] = decodeValue(it.value());
    } catch (const std::exception&) {
      result.skippedKeys.push_back(it.key());
    }
  }
  return result;
}

}  // namespace zq::platform::detail
