// The shortcut forms: the list text, the stored form, the shipped default list and the
// key-code map the player's input box reads.
#include <set>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"
#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "PreferenceTestSupport.h"

namespace {

using Store = ZQPreferenceShortcutStore;
using zq::platform::DefaultsBytes;

std::shared_ptr<ZQPreferenceShortcutItemModel> item(std::string name, ZQKeyCombination def,
                                                    std::optional<ZQKeyCombination> custom = std::nullopt) {
  auto result = std::make_shared<ZQPreferenceShortcutItemModel>();
  result->name = std::move(name);
  result->defaultFlagKeyCode = std::move(def);
  result->customFlagKeyCode = std::move(custom);
  return result;
}

std::string text(const DefaultsBytes& bytes) { return {bytes.begin(), bytes.end()}; }
DefaultsBytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(ShortcutList, RoundTripsAndLeavesOutAbsentMembers) {
  ZQPreferenceShortcutModel model;
  model.shortcut = {item("a", {49}, ZQKeyCombination{55, 49}), item("b", {55, 47})};
  model.shortcut[0]->localizedName = "Play";
  model.shortcut[0]->zhOnly = false;
  model.shortcut[1]->isConflict = true;

  const std::string encoded = model.encode();
  EXPECT_EQ(encoded.find("null"), std::string::npos);
  EXPECT_EQ(encoded.find("customFlagKeyCode", encoded.find("\"b\"")), std::string::npos);
  auto back = ZQPreferenceShortcutModel::decode(encoded);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->encode(), encoded);
  EXPECT_EQ(back->shortcut[0]->customFlagKeyCode, (ZQKeyCombination{55, 49}));
  EXPECT_EQ(back->shortcut[1]->effectiveFlagKeyCode(), (ZQKeyCombination{55, 47}));
  EXPECT_EQ(back->shortcut[1]->isConflict, true);
  EXPECT_FALSE(back->shortcut[1]->hasEdited);
}

TEST(ShortcutList, AnyMissingRequiredMemberOrWrongTypeMakesTheListUnreadable) {
  const std::vector<std::string> broken = {
      R"({})",
      R"({"shortcut":{}})",
      R"({"shortcut":[{"defaultFlagKeyCode":[1]}]})",
      R"({"shortcut":[{"name":"a"}]})",
      R"({"shortcut":[{"name":5,"defaultFlagKeyCode":[1]}]})",
      R"({"shortcut":[{"name":"a","defaultFlagKeyCode":[70000]}]})",
      R"({"shortcut":[{"name":"a","defaultFlagKeyCode":[-1]}]})",
      R"({"shortcut":[{"name":"a","defaultFlagKeyCode":[1],"zhOnly":"true"}]})",
      R"({"shortcut":[{"name":"a","defaultFlagKeyCode":[1],"customFlagKeyCode":"x"}]})",
      R"({"shortcut":[{"name":"ok","defaultFlagKeyCode":[1]},{"name":"bad","defaultFlagKeyCode":null}]})",
  };
  for (const auto& json : broken) EXPECT_FALSE(ZQPreferenceShortcutModel::decode(json)) << json;
  EXPECT_TRUE(ZQPreferenceShortcutModel::decode(R"({"shortcut":[{"name":"a","defaultFlagKeyCode":[],"extra":1}]})"));
}

TEST(ShortcutStoredForm, IsAJsonStringOfTheListsBase64) {
  ZQPreferenceShortcutModel model;
  model.shortcut = {item("perference.shortcut.stop", {55, 47}, ZQKeyCombination{})};
  const auto stored = Store::storedForm(model);
  ASSERT_TRUE(stored);
  const std::string literal = text(*stored);
  ASSERT_GE(literal.size(), 2u);
  EXPECT_EQ(literal.front(), '"');
  EXPECT_EQ(text(*ZQJsonData::decode<DefaultsBytes>(*stored)), model.encode());
  EXPECT_EQ(Store::fromStoredForm(*stored)->encode(), model.encode());

  // An escaped slash in the Base64 text reads the same.
  const DefaultsBytes slashy = bytes(std::string(R"({"shortcut":[{"name":"?>?>?>","defaultFlagKeyCode":[1]}]})"));
  std::string escaped = text(*ZQJsonData::encode<DefaultsBytes>(slashy));
  ASSERT_NE(escaped.find('/'), std::string::npos);
  for (std::size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2)) escaped.insert(at, "\\");
  ASSERT_TRUE(Store::fromStoredForm(bytes(escaped)));
  EXPECT_EQ(Store::fromStoredForm(bytes(escaped))->shortcut[0]->name, "?>?>?>");
  EXPECT_FALSE(Store::fromStoredForm(bytes("\"not base64!\"")));
  EXPECT_FALSE(Store::fromStoredForm(bytes(model.encode())));  // the bare list is not the stored form
}

TEST(ShortcutBundledDefault, MatchesTheCombinationsThePlayersHandlersCompareAgainst) {
  auto model = ZQPreferenceShortcutModel::decode(PreferenceTempDir::read(shippedResource("Shortcut.json")));
  ASSERT_TRUE(model) << "the shipped Shortcut.json does not decode";
  const std::map<std::string, ZQKeyCombination> handlers = {
      {"playpause", {49}},        {"stop", {55, 47}},       {"forward", {124}},       {"backward", {123}},
      {"volumeup", {126}},        {"volumedown", {125}},    {"mute", {55, 44}},       {"playspeedup", {55, 126}},
      {"playspeeddown", {55, 125}}, {"next", {55, 124}},    {"previous", {55, 123}},  {"playlist", {2}},
      {"fullscreen", {55, 36}},   {"exitfullscreen", {53}}, {"zoomin", {55, 24}},     {"zoomout", {55, 27}},
      {"screenshot", {1}},        {"gif", {55, 1}},         {"subtitlesearch", {0}},  {"subtitledelayforward", {14}},
      {"subtitledelayreset", {13}}, {"subtitledelaybackward", {12}}};
  std::set<ZQKeyCombination> seen;
  const std::vector<std::uint16_t> modifierOrder = {59, 58, 56, 55};
  for (const auto& entry : model->shortcut) {
    SCOPED_TRACE(entry->name);
    ASSERT_EQ(entry->name.rfind("perference.shortcut.", 0), 0u);
    const auto expected = handlers.find(entry->name.substr(20));
    ASSERT_NE(expected, handlers.end());
    EXPECT_EQ(entry->defaultFlagKeyCode, expected->second);
    EXPECT_FALSE(entry->customFlagKeyCode);
    EXPECT_FALSE(ZQKeyCodeUtil::isReserved(entry->defaultFlagKeyCode));
    EXPECT_TRUE(seen.insert(entry->defaultFlagKeyCode).second) << "two actions share a default";
    // Modifiers in the fixed order, then exactly one other key.
    const auto& codes = entry->defaultFlagKeyCode;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
      auto at = std::find(modifierOrder.begin() + next, modifierOrder.end(), codes[i]);
      ASSERT_NE(at, modifierOrder.end());
      next = static_cast<std::size_t>(at - modifierOrder.begin()) + 1;
    }
    EXPECT_EQ(std::count(modifierOrder.begin(), modifierOrder.end(), codes.back()), 0);
  }
  EXPECT_EQ(seen.size(), handlers.size());
}

TEST(ShortcutKeyCodeMap, FollowsTheRebindingRulesAndItsStoredForm) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ZQPreferenceShortcutItemModel>> items;
    Store::KeyCodeMap map;
  };
  const std::vector<Case> cases = {
      {"nothing rebound", {item("a", {49}), item("b", {55, 47})}, {}},
      {"one rebound", {item("a", {49}, ZQKeyCombination{55, 49}), item("b", {55, 47})}, {{{49}, {}}, {{55, 49}, {49}}}},
      {"onto another's default", {item("a", {1}, ZQKeyCombination{2}), item("b", {2}, ZQKeyCombination{})},
       {{{1}, {}}, {{2}, {1}}, {{}, {2}}}},
      {"two unbound", {item("a", {1}, ZQKeyCombination{}), item("b", {2}, ZQKeyCombination{})},
       {{{1}, {}}, {{2}, {}}, {{}, {2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZQPreferenceShortcutModel model;
    model.shortcut = c.items;
    const auto map = Store::keyCodeMap(model);
    EXPECT_EQ(map, c.map);
    const auto encoded = Store::encodeKeyCodeMap(map);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(Store::decodeKeyCodeMap(*encoded), map);
  }
  ZQPreferenceShortcutModel single;
  single.shortcut = {item("a", {49}, ZQKeyCombination{55, 49})};
  const std::string stored = text(*Store::encodeKeyCodeMap(Store::keyCodeMap(single)));
  EXPECT_TRUE(stored == "[[49],[],[55,49],[49]]" || stored == "[[55,49],[49],[49],[]]") << stored;
  EXPECT_EQ(text(*Store::encodeKeyCodeMap({})), "[]");
  EXPECT_FALSE(Store::decodeKeyCodeMap(bytes("[[49],[]],[1]]")));
  EXPECT_FALSE(Store::decodeKeyCodeMap(bytes("[[49]]")));
}

TEST_F(PreferenceStoreTest, AChineseOnlyShortcutSurvivesAnEditSavedInAnotherLanguage) {
  const std::string bundled = shippedResource("Shortcut.json");
  // As Qt reports LANG=zh_CN.UTF-8.
  auto chinese = Store::loadShortcutModel(*store, bundled, {"zh-CN", "zh-Hans-CN", "zh"});
  ASSERT_TRUE(chinese);
  const auto english = Store::loadShortcutModel(*store, bundled, {"en-US"});
  ASSERT_EQ(chinese->shortcut.size(), english->shortcut.size() + 1) << "the Chinese list has its own shortcut";
  Store::saveShortcutList(chinese.get(), *store);

  // An edit saved while the language is English, before and after a list was stored.
  for (int round = 0; round < 2; ++round) {
    auto edited = Store::loadShortcutModel(*store, bundled, {"en-US"});
    ASSERT_EQ(edited->shortcut.size(), english->shortcut.size());
    edited->shortcut.front()->customFlagKeyCode = ZQKeyCombination{55, static_cast<uint16_t>(49 + round)};
    Store::saveShortcutList(edited.get(), *store);
  }
  auto again = Store::loadShortcutModel(*store, bundled, {"zh-CN"});
  ASSERT_EQ(again->shortcut.size(), chinese->shortcut.size()) << "the Chinese-only shortcut was lost";
  for (std::size_t i = 0; i < again->shortcut.size(); ++i) {
    EXPECT_EQ(again->shortcut[i]->name, chinese->shortcut[i]->name) << "kept in its place";
  }
  EXPECT_EQ(again->shortcut.front()->customFlagKeyCode, (ZQKeyCombination{55, 50})) << "and the edit is kept too";
}

TEST_F(PreferenceStoreTest, ShortcutsLoadStoredOverBundledAndTheMapTranslatesPresses) {
  const std::string bundled = shippedResource("Shortcut.json");
  store->registerDefaults({{"seekDurationKey", std::string("7")}});
  zq::platform::setPreferredLanguages({"en-US"});
  auto defaults = Store::loadShortcutModel(*store, bundled, {"en-US"});
  ASSERT_TRUE(defaults);
  auto chinese = Store::loadShortcutModel(*store, bundled, {"zh-Hans-CN"});
  EXPECT_EQ(chinese->shortcut.size(), defaults->shortcut.size() + 1);  // the subtitle search is Chinese only
  EXPECT_EQ(Store::loadShortcutModel(*store, bundled, {"zh-Hant-TW"})->shortcut.size(), defaults->shortcut.size());
  for (const auto& entry : defaults->shortcut) {
    const bool parametrised = entry->name == "perference.shortcut.forward" || entry->name == "perference.shortcut.playspeedup";
    if (entry->name == "perference.shortcut.forward") {
      EXPECT_NE(entry->localizedName.value_or("").find('7'), std::string::npos);
    }
    if (parametrised) {
      ASSERT_TRUE(entry->localizedName) << entry->name;
      EXPECT_EQ(entry->localizedName->find('%'), std::string::npos) << *entry->localizedName;
    }
  }

  // Rebinding play/pause: saved list and map, then read back as a whole.
  defaults->shortcut.front()->customFlagKeyCode = ZQKeyCombination{55, 49};
  Store::saveShortcutList(defaults.get(), *store);
  Store::saveKeyCodeMap(defaults.get(), *store);
  auto reloaded = Store::loadShortcutModel(*store, bundled, {"en-US"});
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->shortcut.front()->customFlagKeyCode, (ZQKeyCombination{55, 49}));
  EXPECT_EQ(Store::translate({55, 49}, *store), (ZQKeyCombination{49}));
  EXPECT_EQ(Store::translate({49}, *store), ZQKeyCombination{});
  EXPECT_EQ(Store::translate({55, 47}, *store), (ZQKeyCombination{55, 47}));

  // A stored list that cannot be read falls back to the shipped one.
  store->set(Store::kShortcutListKey, bytes("\"e30=\""));  // "{}"
  EXPECT_FALSE(Store::loadShortcutModel(*store, bundled, {"en-US"})->shortcut.front()->customFlagKeyCode);
  EXPECT_FALSE(Store::loadShortcutModel(*store, dir / "missing.json", {"en-US"}));
}
