// JSON forms of stored settings, checked on the stored bytes themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"

using zq::platform::DefaultsBytes;
using zq::platform::DefaultsDate;

namespace {

std::string text(const std::optional<DefaultsBytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}
DefaultsBytes bytesOf(const std::string& json) { return {json.begin(), json.end()}; }

template <class T>
std::string stored(const T& value) {
  return text(ZQJsonData::encode(value));
}

// A record keeping its field order, and one written with nlohmann's own macro.
struct PlayModeInfo {
  std::int64_t mode = 0;
  std::string title;
  bool operator==(const PlayModeInfo&) const = default;
};
void to_json(ZQJson& json, const PlayModeInfo& info) {
  json["title"] = info.title;
  json["mode"] = info.mode;
}
void from_json(const ZQJson& json, PlayModeInfo& info) {
  json.at("title").get_to(info.title);
  json.at("mode").get_to(info.mode);
}

struct PluginInfo {
  std::string name;
  int version = 0;
  bool operator==(const PluginInfo&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PluginInfo, name, version)

using KeyCodeMap = std::map<std::vector<std::uint16_t>, std::vector<std::uint16_t>>;

TEST(JsonForms, StoredBytes) {
  EXPECT_EQ(stored(std::string("1")), R"("1")");
  EXPECT_EQ(stored(std::string("中文")), R"("中文")");
  EXPECT_EQ(stored(std::int64_t{9007199254740993}), "9007199254740993");
  EXPECT_EQ(stored(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(stored(std::int32_t{100}), "100");
  EXPECT_EQ(stored(true), "true");
  EXPECT_EQ(stored(DefaultsBytes{0x00, 0xFF, 0x10, 0x41}), R"("AP8QQQ==")");
  EXPECT_EQ(stored(QUrl::fromLocalFile("/media/a b.mp4")), R"("file:///media/a%20b.mp4")");
  EXPECT_EQ(stored(std::vector<std::string>{"a", "b"}), R"(["a","b"])");
  EXPECT_EQ(stored(KeyCodeMap{{{55, 0}, {12}}}), "[[55,0],[12]]");
  EXPECT_EQ(stored(std::map<std::string, int>{{"b", 2}, {"a", 1}}), R"({"a":1,"b":2})");
  EXPECT_EQ(stored(std::map<int, bool>{{7, true}}), R"({"7":true})");
  EXPECT_EQ(stored(PlayModeInfo{3, "loop"}), R"({"title":"loop","mode":3})");
  EXPECT_EQ(stored(PluginInfo{"p", 2}), R"({"name":"p","version":2})");
  EXPECT_EQ(stored(std::vector<std::optional<int>>{1, std::nullopt}), "[1,null]");
}

TEST(JsonForms, DateIsSecondsSince2001AndReadsBackExactly) {
  const DefaultsDate date{731'000'000.123456789};  // spring 2024
  const auto data = ZQJsonData::encode(date);
  ASSERT_TRUE(data.has_value());
  const double storedNumber = std::stod(text(data));
  EXPECT_GT(storedNumber, 7.2e8);
  EXPECT_LT(storedNumber, 7.4e8);
  EXPECT_EQ(ZQJsonData::decode<DefaultsDate>(*data), date);
  EXPECT_EQ(ZQJsonData::decode<DefaultsDate>(bytesOf("731000000")), DefaultsDate{731000000});
}

TEST(JsonForms, ValuesReadBackUnchanged) {
  const DefaultsBytes bytes{0, 1, 2, 250, 255};
  EXPECT_EQ(ZQJsonData::decode<DefaultsBytes>(*ZQJsonData::encode(bytes)), bytes);
  const KeyCodeMap map{{{59, 56, 3}, {55, 1}}, {{55, 0}, {12}}};
  EXPECT_EQ(ZQJsonData::decode<KeyCodeMap>(*ZQJsonData::encode(map)), map);
  EXPECT_EQ(ZQJsonData::decode<PlayModeInfo>(*ZQJsonData::encode(PlayModeInfo{2, "x"})), (PlayModeInfo{2, "x"}));
  EXPECT_EQ(ZQJsonData::decode<std::vector<PluginInfo>>(bytesOf(R"([{"version":1,"name":"a"}])")),
            (std::vector<PluginInfo>{{"a", 1}}));
  EXPECT_EQ(ZQJsonData::decode<std::uint64_t>(bytesOf("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
  using IntKeyed = std::map<int, bool>;
  EXPECT_EQ(ZQJsonData::decode<IntKeyed>(bytesOf(R"({"-7":false})")), (IntKeyed{{-7, false}}));
  EXPECT_EQ(ZQJsonData::decode<int>(bytesOf("2.0")), 2);
  EXPECT_EQ(ZQJsonData::decode<QUrl>(bytesOf(R"("https:\/\/example.org\/a")")), QUrl("https://example.org/a"));
}

TEST(JsonForms, UndecodableDataGivesNothing) {
  auto check = [](const char* what, const char* json, auto decoded) {
    EXPECT_FALSE(decoded.has_value()) << what << ": " << json;
  };
  check("malformed", "{\"a\":", ZQJsonData::decode<std::map<std::string, int>>(bytesOf("{\"a\":")));
  check("empty data", "", ZQJsonData::decode<std::string>(bytesOf("")));
  check("a single text under a list key", R"("a")", ZQJsonData::decode<std::vector<std::string>>(bytesOf(R"("a")")));
  check("a fraction for an integer", "1.5", ZQJsonData::decode<std::int64_t>(bytesOf("1.5")));
  check("too big for 32 bits", "2147483648", ZQJsonData::decode<std::int32_t>(bytesOf("2147483648")));
  check("negative for a key code", "[-1]", ZQJsonData::decode<std::vector<std::uint16_t>>(bytesOf("[-1]")));
  check("a number for a Bool", "1", ZQJsonData::decode<bool>(bytesOf("1")));
  check("a number for a text", "1", ZQJsonData::decode<std::string>(bytesOf("1")));
  check("a missing record field", R"({"title":"x"})", ZQJsonData::decode<PlayModeInfo>(bytesOf(R"({"title":"x"})")));
  check("a missing macro field", R"({"name":"x"})", ZQJsonData::decode<PluginInfo>(bytesOf(R"({"name":"x"})")));
  check("bytes that are not Base64", R"("@@@")", ZQJsonData::decode<DefaultsBytes>(bytesOf(R"("@@@")")));
  check("an odd key/value list", "[[55],[1],[2]]", ZQJsonData::decode<KeyCodeMap>(bytesOf("[[55],[1],[2]]")));
  check("an object for a key-code map", R"({"55":[1]})", ZQJsonData::decode<KeyCodeMap>(bytesOf(R"({"55":[1]})")));
  using IntKeyed = std::map<int, bool>;
  check("a key that is not an integer", R"({"x":true})", ZQJsonData::decode<IntKeyed>(bytesOf(R"({"x":true})")));
  check("a key with a leading zero", R"({"07":true})", ZQJsonData::decode<IntKeyed>(bytesOf(R"({"07":true})")));
  check("trailing garbage", "1 2", ZQJsonData::decode<int>(bytesOf("1 2")));
}

TEST(JsonForms, UnencodableValuesGiveNothing) {
  EXPECT_FALSE(ZQJsonData::encode(std::nan("")).has_value());
  EXPECT_FALSE(ZQJsonData::encode(DefaultsDate{INFINITY}).has_value());
  EXPECT_FALSE(ZQJsonData::encode(std::string("\xff\xfe")).has_value());
}

}  // namespace
