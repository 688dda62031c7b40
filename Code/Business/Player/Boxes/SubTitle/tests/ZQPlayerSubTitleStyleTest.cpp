// The subtitle style values and presets on a real defaults store and the scriptable engine: what
// each change sends and stores, the fall-backs, preset matching, and the one debounced refresh.
#include <gtest/gtest.h>

#include <set>

#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleStyle.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "SubtitleTestSupport.h"
#include "zqtest/FontFamilies.h"

namespace {

using Entries = std::vector<std::string>;

class SubtitleStyle : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
  SubtitleTestWindow window;
  TestFolder folder;

  void SetUp() override {
    window.play(folder.subtitle("clip.mkv"));
    ASSERT_TRUE(window.fake());
  }
  Entries sentMasks() const { return window.calls("setSubtitleProperty:"); }
  zq::platform::UserDefaults& store() { return environment.defaults(); }
};

TEST_F(SubtitleStyle, APresetSendsNineOneFieldPropertiesInTableOrderStoresThemAndRefreshesOnce) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  int refreshes = 0;
  settings->updateUIBlock = [&] { ++refreshes; };
  window.fake()->clearCalls();
  ZQPlayerSubTitleFreshnessStyle().apply(*settings);

  EXPECT_EQ(sentMasks(), (Entries{"setSubtitleProperty:128", "setSubtitleProperty:1", "setSubtitleProperty:2",
                                  "setSubtitleProperty:16", "setSubtitleProperty:32", "setSubtitleProperty:4",
                                  "setSubtitleProperty:64", "setSubtitleProperty:8", "setSubtitleProperty:256"}));
  const auto properties = window.fake()->subtitleProperties();
  ASSERT_GE(properties.size(), 9u);
  const auto& sent = properties;
  const size_t base = properties.size() - 9;
  EXPECT_EQ(sent[base + 0].fontAlign, 8);
  const std::string family = *ZQPlayerSubTitleFreshnessStyle().fontName;
  EXPECT_EQ(sent[base + 1].fontName, family);
  EXPECT_EQ(sent[base + 2].fontSize, 19);
  EXPECT_EQ(sent[base + 5].fontColor, 0xF9F9F900u) << "opaque: transparency 0 in the low byte";
  EXPECT_EQ(sent[base + 7].outlineColor, 0x3AA2DB00u);
  EXPECT_DOUBLE_EQ(sent[base + 8].fontShadow, 0.1);

  EXPECT_EQ(store().integerForKey("kZQPlayerSubTitleFontAlignKey"), 8);
  EXPECT_EQ(store().stringForKey("kZQPlayerSubTitleFontNameKey"), family);
  EXPECT_EQ(store().integerForKey("kZQPlayerSubTitleFontSizeKey"), 19);
  EXPECT_FALSE(store().boolForKey("kZQPlayerSubTitleFontBoldKey"));
  EXPECT_EQ(store().stringForKey("kZQPlayerSubTitleFontColorKey"), "FFF9F9F9");
  EXPECT_TRUE(store().boolForKey("kZQPlayerSubTitleFontOuntLineKey"));
  EXPECT_EQ(store().stringForKey("kZQPlayerSubTitleOutlineColorKey"), "FF3AA2DB");
  EXPECT_DOUBLE_EQ(store().doubleForKey("kZQPlayerSubTitleFontShadowKey"), 0.1);
  EXPECT_TRUE(store().persistentValues().count("kZQPlayerSubTitleFontAlignKey"));

  ASSERT_TRUE(settleUntil([&] { return refreshes > 0; }));
  // The news of the stored keys comes back and is sent again, but the refresh stays one.
  settleUntil([&] { return refreshes > 1 || sentMasks().size() >= 9 + 7; });
  settle();
  EXPECT_EQ(refreshes, 1);
}

// The preset's family is not installed here, so the registered one is the family this system has
// for the first preferred language: one that draws Chinese for Simplified Chinese readers.
TEST_F(SubtitleStyle, TheRegisteredFontNameFollowsTheFirstPreferredLanguage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"zh-Hans-CN", "en"}, "zh-cn"}, {{"zh-Hant-TW"}, ""}, {{"en-US", "zh-Hans-CN"}, ""}, {{}, ""}};
  for (const auto& [languages, language] : cases) {
    LanguageScope scope(languages);
    auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
    EXPECT_TRUE(zqtest::fontFamilies(language).count(settings->fontName()))
        << (languages.empty() ? "none" : languages.front()) << ": \"" << settings->fontName() << "\" is not installed";
    EXPECT_EQ(settings->fontSize(), 20);
    EXPECT_EQ(settings->fontColor(), "E5FFFFFF");
  }
}

TEST_F(SubtitleStyle, AbsentPresetValuesApplyTheirFallBacksAndNeverMatch) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  ZQPlayerSubTitleBaseStyle empty;
  empty.apply(*settings);
  EXPECT_EQ(settings->outlineColor(), "00FFFFFF");
  EXPECT_EQ(settings->fontColor(), "FFFFFFFF");
  EXPECT_EQ(settings->fontName(), "");
  EXPECT_EQ(settings->fontSize(), 0);
  EXPECT_FALSE(empty.matches(*settings)) << "an absent value never matches";
}

TEST_F(SubtitleStyle, OnlyTheAppliedPresetMatchesUntilOneValueDiffers) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  ZQPlayerSubTitleSimpleStyle simple;
  ZQPlayerSubTitleFreshnessStyle freshness;
  ZQPlayerSubTitleElegantStyle elegant;
  const ZQPlayerSubTitleBaseStyle* presets[] = {&simple, &freshness, &elegant};
  for (const auto* applied : presets) {
    applied->apply(*settings);
    for (const auto* other : presets) EXPECT_EQ(other->matches(*settings), other == applied) << other->identifier;
  }
  settings->setFontOutLine(false);
  EXPECT_FALSE(elegant.matches(*settings));
  elegant.apply(*settings);
  settings->setFontShadow(0.5000001);
  EXPECT_FALSE(elegant.matches(*settings)) << "the shadow compares exactly";
}

TEST_F(SubtitleStyle, AColourThatReadsAsNoColourIsStoredButNotSentAndTheSignIsOptional) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  window.fake()->clearCalls();
  settings->setFontColor("ABCDE");
  EXPECT_TRUE(sentMasks().empty());
  EXPECT_EQ(store().stringForKey("kZQPlayerSubTitleFontColorKey"), "ABCDE");
  EXPECT_EQ(settings->fontColor(), "ABCDE");

  settings->setOutlineColor("#80FF0000");
  settings->setOutlineColor("80FF0000");
  const auto properties = window.fake()->subtitleProperties();
  ASSERT_GE(properties.size(), 2u);
  EXPECT_EQ(properties[properties.size() - 2].outlineColor, properties.back().outlineColor);
  EXPECT_EQ(properties.back().outlineColor & 0xFFFFFF00u, 0xFF000000u);
}

TEST_F(SubtitleStyle, AChangeInOneWindowReachesTheEngineOfEveryWindowWithASettingsObject) {
  SubtitleTestWindow other;
  other.play(folder.subtitle("other.mkv"));
  ASSERT_TRUE(other.fake());
  auto here = ZQPlayerSubTitleSettings::create(window.boxManager);
  auto there = ZQPlayerSubTitleSettings::create(other.boxManager);
  settle();
  other.fake()->clearCalls();
  here->setFontSize(33);
  ASSERT_TRUE(settleUntil([&] { return !other.calls("setSubtitleProperty:2").empty(); }));
  EXPECT_EQ(there->fontSize(), 33);
  EXPECT_EQ(other.fake()->subtitleProperties().back().fontSize, 33);
}

TEST_F(SubtitleStyle, TwoQuickChangesBothReachTheEngineAndTheStoreButRefreshOnce) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  int refreshes = 0;
  settings->updateUIBlock = [&] { ++refreshes; };
  window.fake()->clearCalls();
  settings->setFontSize(30);
  settings->setFontSize(31);
  EXPECT_EQ(sentMasks().size(), 2u);
  EXPECT_EQ(store().integerForKey("kZQPlayerSubTitleFontSizeKey"), 31);
  ASSERT_TRUE(settleUntil([&] { return refreshes > 0; }));
  settle();
  EXPECT_EQ(refreshes, 1);
}

TEST_F(SubtitleStyle, ReapplyAllStoresTheNineValuesInOneFileWrite) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  settle();
  for (const char* key : ZQPlayerSubTitleKeys::all) store().removeObject(key);  // only the registered preset left
  const auto writesBefore = store().fileWriteCount();
  window.fake()->clearCalls();
  settings->reapplyAll();
  EXPECT_EQ(sentMasks().size(), 9u);
  EXPECT_EQ(store().fileWriteCount(), writesBefore + 1);
  const auto stored = store().persistentValues();
  for (const char* key : ZQPlayerSubTitleKeys::all) EXPECT_TRUE(stored.count(key)) << key;
  EXPECT_EQ(store().integerForKey("kZQPlayerSubTitleFontSizeKey"), settings->fontSize());

  // A setter on its own still stores at once.
  settings->setFontSize(settings->fontSize() + 1);
  EXPECT_EQ(store().fileWriteCount(), writesBefore + 2);
  EXPECT_EQ(store().integerForKey("kZQPlayerSubTitleFontSizeKey"), settings->fontSize());
}

TEST_F(SubtitleStyle, ReapplyAllSendsTheNineCurrentValuesAndAGoneSettingsObjectHearsNothing) {
  auto settings = ZQPlayerSubTitleSettings::create(window.boxManager);
  settings->setFontSize(25);
  window.fake()->clearCalls();
  settings->reapplyAll();
  EXPECT_EQ(sentMasks().size(), 9u);
  EXPECT_EQ(window.fake()->subtitleProperties()[window.fake()->subtitleProperties().size() - 7].fontSize, 25);

  // Two live observers of the key: this object and the subtitle tab's own; each hears a change once.
  ASSERT_TRUE(window.subtitleBox->mediaSettingView());
  settle();  // the news of the earlier writes
  window.fake()->clearCalls();
  ZQPreference::setValue(int64_t{40}, "kZQPlayerSubTitleFontSizeKey");
  ASSERT_TRUE(settleUntil([&] { return sentMasks().size() >= 2; }));
  settle();
  EXPECT_EQ(sentMasks().size(), 2u);

  settings.reset();
  window.fake()->clearCalls();
  ZQPreference::setValue(int64_t{41}, "kZQPlayerSubTitleFontSizeKey");
  ASSERT_TRUE(settleUntil([&] { return !sentMasks().empty(); }));
  settle();
  EXPECT_EQ(sentMasks().size(), 1u) << "the observer left with its settings object";
}

}  // namespace
