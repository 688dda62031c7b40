// Play modes: the stored record, the menu list and the shared selection across restarts.
#include <gtest/gtest.h>

#include "Business/Player/PlayList/Model/ZQPlayMode.h"
#include "PlayListModelTestSupport.h"

namespace {

const char* const kKey = ZQPlayerPlayModeManager::kCacheKey;

ZQJson storedJson(TestStore& store) { return ZQJson::parse(store.text(kKey)); }

TEST(PlayMode, RecordsReadOnlyWhenComplete) {
  playListModelTestApp();
  struct Case {
    const char* name;
    const char* json;
    std::optional<ZQPlayMode> mode;
  };
  const std::vector<Case> cases = {
      {"complete", R"({"mode":1,"name":"Cycle","icon":"single_repeat"})", ZQPlayMode::singleRepeat},
      {"keys in another order", R"({"icon":"list_random","name":"R","mode":4})", ZQPlayMode::listRandom},
      {"mode outside 0-4", R"({"mode":7,"name":"x","icon":"y"})", std::nullopt},
      {"negative mode", R"({"mode":-1,"name":"x","icon":"y"})", std::nullopt},
      {"missing name", R"({"mode":0,"icon":"single_once"})", std::nullopt},
      {"missing icon", R"({"mode":0,"name":"x"})", std::nullopt},
      {"mode as text", R"({"mode":"0","name":"x","icon":"y"})", std::nullopt},
      {"name as number", R"({"mode":0,"name":3,"icon":"y"})", std::nullopt},
      {"not an object", R"([0,"x","y"])", std::nullopt},
      {"not JSON", "mode=0", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = c.json;
    auto info = ZQPlayerPlayModeInfo::decode(zq::platform::DefaultsBytes(text.begin(), text.end()));
    EXPECT_EQ(info ? std::optional(info->mode) : std::nullopt, c.mode) << c.name;
  }
  for (long long value : {0, 1, 2, 3, 4}) EXPECT_EQ(ZQPlayModeValue(*ZQPlayModeFromValue(value)), value);
  EXPECT_FALSE(ZQPlayModeFromValue(5));
}

TEST(PlayMode, FirstLaunchSelectsSingleOnceAndStoresIt) {
  playListModelTestApp();
  TestStore store;
  ZQPlayerPlayModeManager manager(*store);

  std::vector<int> order;
  std::vector<std::string> icons;
  for (const auto& info : manager.modes()) {
    order.push_back(ZQPlayModeValue(info->mode));
    icons.push_back(info->icon);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 1, 4}));
  EXPECT_EQ(icons, (std::vector<std::string>{"single_once", "list_order", "list_repeat", "single_repeat", "list_random"}));
  ASSERT_TRUE(manager.selectMode());
  EXPECT_EQ(manager.selectMode(), manager.modes().front());

  store.reopen();
  const ZQJson json = storedJson(store);
  EXPECT_EQ(json["mode"], 0);
  EXPECT_EQ(json["icon"], "single_once");
  EXPECT_EQ(json["name"], manager.modes().front()->name);
  EXPECT_TRUE(store->dataForKey(kKey)) << "the record is stored as data, not as text";
}

TEST(PlayMode, SelectionSurvivesARestart) {
  playListModelTestApp();
  TestStore store;
  {
    ZQPlayerPlayModeManager manager(*store);
    manager.select(ZQPlayMode::singleRepeat);
    EXPECT_EQ(manager.selectMode(), manager.modes()[3]);
    const ZQJson json = storedJson(store);
    EXPECT_EQ(json["mode"], 1);
    EXPECT_EQ(json["icon"], "single_repeat");
  }
  store.reopen();
  ZQPlayerPlayModeManager again(*store);
  EXPECT_EQ(again.selectMode()->mode, ZQPlayMode::singleRepeat);
  EXPECT_EQ(again.selectedPlayMode(), ZQPlayMode::singleRepeat);
}

TEST(PlayMode, StoredRecordIsUsedAsWritten) {
  playListModelTestApp();
  TestStore store;
  // A name written in an earlier language stays; the menu names are made afresh.
  store.setText(kKey, R"({"mode":3,"name":"Liste wiederholen","icon":"list_repeat"})");
  ZQPlayerPlayModeManager manager(*store);
  EXPECT_EQ(manager.selectMode()->mode, ZQPlayMode::listRepeat);
  EXPECT_EQ(manager.selectMode()->name, "Liste wiederholen");
  EXPECT_NE(manager.selectMode(), manager.modes()[2]) << "a record of its own";
  EXPECT_EQ(store.text(kKey), R"({"mode":3,"name":"Liste wiederholen","icon":"list_repeat"})") << "nothing is written";
}

TEST(PlayMode, UnreadableStoredValueFallsBackAndIsRewritten) {
  playListModelTestApp();
  for (const char* stored : {R"({"mode":7,"name":"x","icon":"y"})", R"({"mode":2,"name":"x"})", "garbage"}) {
    TestStore store;
    store.setText(kKey, stored);
    ZQPlayerPlayModeManager manager(*store);
    EXPECT_EQ(manager.selectMode()->mode, ZQPlayMode::singleOnce) << stored;
    EXPECT_EQ(storedJson(store)["mode"], 0) << stored;
  }
}

TEST(PlayMode, SharedManagerReadsTheStandardDefaults) {
  playListModelTestApp();
  ZQPlayerPlayModeManager::resetShared();
  zq::platform::UserDefaults::standard().removeObject(kKey);
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::listRandom);
  ZQPlayerPlayModeManager::resetShared();
  EXPECT_EQ(ZQPlayerPlayModeManager::shared().selectedPlayMode(), ZQPlayMode::listRandom);
  ZQPlayerPlayModeManager::shared().select(ZQPlayMode::singleOnce);
}

}  // namespace
