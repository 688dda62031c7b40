// JSON values in a real defaults store backed by a file in a temp dir.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "zqtest/TempDir.h"

using zqtest::TempDir;

using zq::platform::DefaultsBytes;
using zq::platform::DefaultsDate;
using zq::platform::UserDefaults;

namespace {

class UserDefaultsJson : public ::testing::Test {
 protected:
  std::string storedText(const std::string& key) {
    const auto value = store->object(key);
    if (!value || !value->is<DefaultsBytes>()) return "<not data>";
    const DefaultsBytes& bytes = *value->get<DefaultsBytes>();
    return {bytes.begin(), bytes.end()};
  }
  TempDir dir;
  std::unique_ptr<UserDefaults> store = std::make_unique<UserDefaults>(dir / "defaults.json");
};

TEST_F(UserDefaultsJson, WritesDataThatReadsBackAndSurvivesAReopen) {
  ZQUserDefaults::setObject<std::string>("file:///a.mp4", "kLastPlayItemURL", *store);
  ZQUserDefaults::setObject<std::vector<std::string>>(std::vector<std::string>{"x", "y"}, "kHistoryPlayListKey", *store);
  using KeyCodeMap = std::map<std::vector<std::uint16_t>, std::vector<std::uint16_t>>;
  ZQUserDefaults::setObject<KeyCodeMap>(KeyCodeMap{{{55, 0}, {12}}}, "kUserKeyCodeMapDefaultKey", *store);
  ZQUserDefaults::setObject<DefaultsDate>(DefaultsDate{731000000.5}, "kZQPluginDownloadAccelerateConfigLastUpdateTime",
                                          *store);

  EXPECT_EQ(storedText("kLastPlayItemURL"), R"("file:///a.mp4")");
  EXPECT_EQ(storedText("kUserKeyCodeMapDefaultKey"), "[[55,0],[12]]");

  store = std::make_unique<UserDefaults>(dir / "defaults.json");
  EXPECT_EQ(ZQUserDefaults::decodable<std::string>("kLastPlayItemURL", *store), "file:///a.mp4");
  EXPECT_EQ(ZQUserDefaults::decodable<std::vector<std::string>>("kHistoryPlayListKey", *store),
            (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(ZQUserDefaults::decodable<KeyCodeMap>("kUserKeyCodeMapDefaultKey", *store), (KeyCodeMap{{{55, 0}, {12}}}));
  EXPECT_EQ(ZQUserDefaults::decodable<DefaultsDate>("kZQPluginDownloadAccelerateConfigLastUpdateTime", *store),
            DefaultsDate{731000000.5});
}

TEST_F(UserDefaultsJson, MissingWrongOrUndecodableEntriesGiveNothing) {
  EXPECT_EQ(ZQUserDefaults::decodable<std::string>("neverWritten", *store), std::nullopt);

  ZQUserDefaults::setObject<std::string>("single", "kHistoryPlayListKey", *store);
  EXPECT_EQ(ZQUserDefaults::decodable<std::vector<std::string>>("kHistoryPlayListKey", *store), std::nullopt);

  store->set("kPlayerVolumeValueCacheKey", std::int64_t{100});  // a number, not data
  EXPECT_EQ(ZQUserDefaults::decodable<std::int32_t>("kPlayerVolumeValueCacheKey", *store), std::nullopt);

  const std::string broken = "[1,";
  store->set("kSortTypeKey", DefaultsBytes(broken.begin(), broken.end()));
  EXPECT_EQ(ZQUserDefaults::decodable<std::vector<int>>("kSortTypeKey", *store), std::nullopt);
}

TEST_F(UserDefaultsJson, WritingNothingRemovesTheKeyAndAnUnencodableValueKeepsTheEntry) {
  ZQUserDefaults::setObject<std::string>("file:///a.mp4", "kLastPlayItemURL", *store);
  ZQUserDefaults::setObject<std::string>(std::nullopt, "kLastPlayItemURL", *store);
  EXPECT_FALSE(store->object("kLastPlayItemURL").has_value());
  EXPECT_EQ(ZQUserDefaults::decodable<std::string>("kLastPlayItemURL", *store), std::nullopt);

  ZQUserDefaults::setObject<double>(1.5, "ratio", *store);
  ZQUserDefaults::setObject<double>(std::nan(""), "ratio", *store);
  EXPECT_EQ(ZQUserDefaults::decodable<double>("ratio", *store), 1.5);
}

}  // namespace
