// The page description: the shipped file decodes and registers every key with its type and
// default, a type error anywhere rejects a document whole, filtering, and launch defaults.
#include <filesystem>
#include <functional>
#include <variant>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Model/ZQUserHomePath.h"
#include "Business/Preference/Module/ZQPreferenceDefaults.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "PreferenceTestSupport.h"

namespace {

ZQPreferenceFilterContext context(std::vector<std::string> languages = {"en-US"}, bool review = false) {
  return ZQPreferenceFilterContext{std::move(languages), review, "/docs"};
}

std::shared_ptr<ZQPreferenceData> filtered(const std::string& json, const ZQPreferenceFilterContext& ctx) {
  auto data = ZQPreferenceData::decode(json);
  ZQPreferenceParser::filter(data, ctx);
  return data;
}

class DescriptionTest : public PreferenceStoreTest {
 protected:
  void SetUp() override {
    PreferenceStoreTest::SetUp();
    folders = std::make_unique<ScopedUserFolders>(dir);
  }
  void TearDown() override {
    folders.reset();
    PreferenceStoreTest::TearDown();
  }
  std::unique_ptr<ScopedUserFolders> folders;
};

}  // namespace

// What each key reads as after the launch set-up, through the reader the application uses.
struct ExpectedDefault {
  const char* key;
  std::variant<bool, std::int64_t, double, std::string> value;
};

TEST_F(DescriptionTest, ShippedDescriptionRegistersEveryKeyWithItsTypeAndDefault) {
  ZQPreferenceFilterContext launch = ZQPreferenceFilterContext::current();
  launch.preferredLanguages = {"zh-Hans-CN"};
  launch.reviewEnabled = false;
  auto data = ZQPreferenceParser::parse(shippedResource("PreferenceData.json"), launch);
  ASSERT_TRUE(data) << "the shipped PreferenceData.json does not decode";
  zqSetupPreferenceDefaults(data);

  const std::string home = folders->home;
  const std::string documents = ZQFileManager::documentsDirectory();
  const std::vector<ExpectedDefault> expected = {
      {"hardwareDecodeKey", std::int64_t{1}},        {"decodingThreadsKey", std::int64_t{0}},
      {"enableZeroCopyKey", true},                   {"seekAccurateModeKey", std::string("keyframe")},
      {"openFileInNewWindow", false},                {"dockerShow", false},
      {"closeClearRecentFile", false},               {"openLastOpenedFileByDefault", false},
      {"openMediaToRecent", true},                   {"enableInPrivateKey", false},
      {"enableFrameInterpolationKey", false},        {"enableHDRKey", false},
      {"volumeHideControlsKey", std::int64_t{1}},    {"seekHideControlsKey", std::int64_t{1}},
      {"speedHideControlsKey", std::int64_t{1}},     {"seekDurationKey", std::int64_t{5}},
      {"multipleSizeRangeKey", std::string("0.1")},  {"defaultMultipleSizeKey", 10.0},
      {"videoSpeedTypeKey", std::int64_t{0}},        {"gifQuality", std::string("0")},
      {"gifTime", std::string("10")},                {"enableSpriteKey", true},
      {"subtitleAutoSearch", false},                 {"autoHideControlsKey", true},
      {"stayOnTopKey", false},                       {"autoPlayWhenToEntryFullscreen", false},
      {"autoPauseWhenToExitFullscreen", false},      {"openMediaToFullScreen", false},
      {"autoPlayPauseWhenToNormal", false},          {"autoPlayPauseWhenToWindowFocuse", false},
      {"adaptWindowSizeToResolutionkey", true},      {"recordPlaybackTime", true},
      {"kPrefSetDefaultApp", std::string("0")},      {"kPrefCheckUpdate", std::string("0")},
      {"screenShotSavedPath", home + "/Pictures/QuorvelPlayerForMac/Screenshot"},
      {"GIFSavedPath", home + "/Pictures/QuorvelPlayerForMac/GIF"},
      {"subtitlePath", documents + "/subtitle"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(store->object(key).has_value()) << "no default registered";
    if (const bool* b = std::get_if<bool>(&value)) {
      EXPECT_EQ(store->boolForKey(key), *b);
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      EXPECT_EQ(store->integerForKey(key), *i);
    } else if (const double* d = std::get_if<double>(&value)) {
      EXPECT_EQ(store->doubleForKey(key), *d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      EXPECT_EQ(store->stringForKey(key), *s);
    }
  }
  // Folder rows made their folders; defaults are never written as user values.
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Pictures/QuorvelPlayerForMac/GIF"));
  EXPECT_TRUE(std::filesystem::is_directory(documents + "/subtitle"));
  EXPECT_TRUE(store->persistentValues().empty());
  // Keys other rooms register themselves get no default from the description.
  for (const char* key : {"dmrKey", "kZQPlayerSubTitleFontNameKey", "btDownloadSavePathKey", "dlnaNameKey"}) {
    EXPECT_FALSE(store->object(key).has_value()) << key;
  }
}

TEST_F(DescriptionTest, ShippedDescriptionUsesOnlyKnownRowTypesAndNamesItsCustomViews) {
  auto data = ZQPreferenceData::decode(PreferenceTempDir::read(shippedResource("PreferenceData.json")));
  ASSERT_TRUE(data && data->items);
  bool shortcutTab = false;
  std::function<void(const ZQPreferenceViewData&)> checkRow = [&](const ZQPreferenceViewData& row) {
    ASSERT_TRUE(row.type) << row.key.value_or("?");
    EXPECT_TRUE(zqPreferenceRowType(*row.type)) << *row.type;
    EXPECT_TRUE(row.name && row.name->rfind("perference.", 0) == 0) << row.key.value_or("?");
    if (row.child) for (const auto& c : *row.child) checkRow(*c);
  };
  for (const auto& tab : *data->items) {
    if (tab->customContentViewClass == "ZQPreferenceShortcutView") shortcutTab = true;
    if (!tab->infos) continue;
    for (const auto& section : *tab->infos) {
      ASSERT_TRUE(section->views && !section->views->empty());
      for (const auto& row : *section->views) checkRow(*row);
    }
  }
  EXPECT_TRUE(shortcutTab);
}

TEST(PreferenceDataDecode, ATypeErrorAnywhereFailsTheWholeDocument) {
  const std::string row = R"({"type":"slider","key":"k","sliderChild":{"minValue":"1"}})";
  ASSERT_TRUE(ZQPreferenceData::decode(R"({"items":[{"infos":[{"views":[)" + row + "]}]}]}"));
  const std::vector<std::string> broken = {
      R"({"items":[{"infos":[{"views":[{"type":"slider","sliderChild":{"minValue":1}}]}]}]})",
      R"({"items":[{"infos":[{"views":[{"type":"check","zhOnly":true}]}]}]})",
      R"({"items":[{"infos":[{"views":{"type":"check"}}]}]})",
      R"({"items":[{"infos":[{"views":[{"infoChild":["x"]}]}]}]})",
      R"({"items":[{"infos":[{"views":[{"child":[{"defaultValue":0}]}]}]}]})",
      R"({"items":[{"name":7}]})",
      R"({"items":{}})",
      R"([])",
      R"({"items":[)",
  };
  for (const auto& text : broken) EXPECT_FALSE(ZQPreferenceData::decode(text)) << text;
}

TEST(PreferenceDataDecode, NullsAndMissingMembersLeaveFieldsAbsent) {
  auto data = ZQPreferenceData::decode(R"({"items":[{"name":null,"infos":[{"views":[{"type":"info","other":5}]}]}]})");
  ASSERT_TRUE(data && data->items);
  const auto& tab = data->items->front();
  EXPECT_FALSE(tab->name);
  EXPECT_FALSE(tab->infos->front()->title);
  EXPECT_EQ(tab->infos->front()->views->front()->type, "info");
}

TEST(PreferenceParserFilter, ChineseOnlyRowsFollowTheFirstPreferredLanguage) {
  const std::string json = R"({"items":[{"infos":[{"views":[{"key":"zh","zhOnly":"1"},{"key":"all"}]}]}]})";
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"zh-Hans-CN", "en-US"}, true}, {{"zh-CN", "zh-Hans-CN", "zh"}, true}, {{"zh-SG"}, true},
      {{"zh-Hant-TW"}, false}, {{"zh-HK"}, false}, {{"en-US", "zh-Hans-CN"}, false}, {{}, false}};
  for (const auto& [languages, kept] : cases) {
    auto data = filtered(json, context(languages));
    const auto& views = *data->items->front()->infos->front()->views;
    EXPECT_EQ(views.size(), kept ? 2u : 1u) << (languages.empty() ? "none" : languages.front());
    EXPECT_EQ(views.back()->key, "all");
  }
}

TEST(PreferenceParserFilter, ReviewRowsShowOnlyWhileTheFlagIsOn) {
  const std::string json = R"({"items":[{"infos":[{"views":[{"key":"r","reviewEnable":"0"},{"key":"s","reviewEnable":"1"}]}]}]})";
  EXPECT_EQ(filtered(json, context({}, false))->items->front()->infos->front()->views->size(), 1u);
  EXPECT_EQ(filtered(json, context({}, true))->items->front()->infos->front()->views->size(), 2u);
}

TEST(PreferenceParserFilter, EmptiedSectionsAndTabsGoCustomTabsStay) {
  auto data = filtered(R"({"items":[
      {"name":"gone","infos":[{"views":[{"zhOnly":"1"}]},{"views":[]}]},
      {"name":"custom","customContentViewClass":"ZQPreferenceShortcutView"},
      {"name":"kept","infos":[{"title":"empty","views":[]},{"title":"full","views":[{"key":"a"}]},{"title":"bare"}]}]})",
                       context());
  ASSERT_EQ(data->items->size(), 2u);
  EXPECT_EQ((*data->items)[0]->name, "custom");
  const auto& infos = *(*data->items)[1]->infos;
  ASSERT_EQ(infos.size(), 2u);  // a section without views is left as it is
  EXPECT_EQ(infos[0]->title, "full");
  EXPECT_EQ(infos[1]->title, "bare");
}

TEST(PreferenceParserFilter, DocumentsMarkerIsReplacedInRowsButNotInSubRows) {
  auto data = filtered(R"({"items":[{"infos":[{"views":[
      {"defaultValue":"$DOC$/a/$DOC$","child":[{"defaultValue":"$DOC$/b"}]}]}]}]})",
                       context());
  const auto& row = data->items->front()->infos->front()->views->front();
  EXPECT_EQ(row->defaultValue, "/docs/a//docs");
  EXPECT_EQ(row->child->front()->defaultValue, "$DOC$/b");
}

TEST_F(DescriptionTest, LaunchDefaultsFollowRowTypesAndMakeFolders) {
  auto data = ZQPreferenceData::decode(R"({"items":[{"infos":[{"views":[
      {"type":"file","key":"made","defaultValue":"~/one/two"},
      {"type":"file","key":"kept","defaultValue":"~/three","autoCreate":"false"},
      {"type":"file","key":"odd","defaultValue":"~/four","autoCreate":"yes"},
      {"type":"file","key":"tilde","defaultValue":"~/x~y","autoCreate":"false"},
      {"type":"check","key":"topCheck","defaultValue":"1"},
      {"type":"info","child":[
        {"type":"check","key":"childOn","defaultValue":"1"},
        {"type":"check","key":"childOff","defaultValue":"0"},
        {"type":"check","key":"childOther","defaultValue":"true"},
        {"type":"select","key":"childText","defaultValue":"~/z"}]}]}]}]})");
  ASSERT_TRUE(data);
  zqSetupPreferenceDefaults(data);
  const std::string home = folders->home;

  EXPECT_EQ(store->stringForKey("made"), home + "/one/two");
  EXPECT_TRUE(std::filesystem::is_directory(home + "/one/two"));
  EXPECT_EQ(store->stringForKey("kept"), home + "/three");
  EXPECT_FALSE(std::filesystem::exists(home + "/three"));
  EXPECT_FALSE(std::filesystem::exists(home + "/four"));
  EXPECT_EQ(store->stringForKey("tilde"), home + "/x~y");  // only a leading "~" is the home folder
  EXPECT_EQ(store->object("topCheck"), zq::platform::DefaultsValue(std::string("1")));
  EXPECT_EQ(store->object("childOn"), zq::platform::DefaultsValue(true));
  EXPECT_EQ(store->object("childOff"), zq::platform::DefaultsValue(false));
  EXPECT_EQ(store->object("childOther"), zq::platform::DefaultsValue(false));
  EXPECT_EQ(store->object("childText"), zq::platform::DefaultsValue(std::string("~/z")));
  EXPECT_TRUE(preferenceDefaultAppLogic && preferenceCheckUpdateLogic);
}

TEST(UserHomePath, ShorteningMatchesWholePathComponentsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/ann", "~"},          {"/home/ann/Movies", "~/Movies"}, {"/home/anna/Movies", "/home/anna/Movies"},
      {"/srv/home/ann", "/srv/home/ann"}, {"/tmp/x", "/tmp/x"}};
  for (const auto& [path, shown] : cases) {
    EXPECT_EQ(ZQUserHomePathValueTransformer::transformedValue(path, "/home/ann"), shown) << path;
    EXPECT_EQ(ZQUserHomePathValueTransformer::transformedValue(path, "/home/ann/"), shown) << path;
  }
  EXPECT_EQ(ZQUserHomePath::expandingTilde("~", "/home/ann"), "/home/ann");
  EXPECT_EQ(ZQUserHomePath::expandingTilde("~bob/x", "/home/ann"), "~bob/x");
  EXPECT_EQ(ZQUserHomePath::expandingTilde("/a/~/b", "/home/ann"), "/a/~/b");
}
