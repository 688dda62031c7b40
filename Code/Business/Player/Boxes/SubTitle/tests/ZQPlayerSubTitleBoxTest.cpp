// The subtitle box in a window on the scriptable engine: its context-menu entry per language,
// the track choices from menu and combo, the delay totals and their 32-bit guard, the keys, and
// its tab in the media-settings panel.
#include <gtest/gtest.h>

#include <limits>

#include <QCoreApplication>
#include <QShowEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "SubtitleTestSupport.h"

namespace {

using Entries = std::vector<std::string>;

std::string L(const char* key) { return zq::platform::localizedString(key, key); }
Entries L(std::initializer_list<const char*> keys) {
  Entries texts;
  for (const char* key : keys) texts.push_back(L(key));
  return texts;
}

class SubtitleBox : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
  SubtitleTestWindow window;
  TestFolder folder;

  ZQPlayerSubTitleBox& box() { return *window.subtitleBox; }
  // Plays a clip whose engine lists the titles with the first selected.
  void play(std::vector<std::string> titles, int32_t first) {
    window.engine()->playPath(folder.subtitle("clip.mkv"), false);
    ASSERT_TRUE(window.fake());
    window.fake()->setSubtitleList(std::move(titles), first);
    settle();
  }
  static Entries titlesOf(const std::vector<ZQMenuItemInfo>& entries) {
    Entries titles;
    for (const auto& entry : entries) titles.push_back(entry.title);
    return titles;
  }
  static std::vector<int> statesOf(const std::vector<ZQMenuItemInfo>& entries) {
    std::vector<int> states;
    for (const auto& entry : entries) states.push_back(static_cast<int>(entry.state));
    return states;
  }
  ZQPlayerSubTitleDelayComboCreater& delay() { return *box().mediaSettingView()->delayComboxCreater(); }
};

TEST_F(SubtitleBox, TheMenuEntryFollowsTheListTheSelectionAndTheLanguage) {
  struct Case {
    std::vector<std::string> languages;
    Entries titles;
    int32_t first;
    Entries children;
    Entries select;
    std::vector<int> states;
  };
  const std::vector<Case> cases = {
      {{"en-US"}, {}, -1, {"boxes.subtitle.select"}, {}, {1}},
      {{"zh-Hans-CN", "en"}, {}, -1, {"boxes.subtitle.search", "boxes.subtitle.select"}, {}, {1}},
      {{}, {"English", "/films/a.srt"}, 1,
       {"boxes.subtitle.select", "boxes.subtitle.forward", "boxes.subtitle.backward", "boxes.subtitle.reset"},
       {"English", "a.srt"}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    LanguageScope scope(c.languages);
    Entries children, select;
    for (const auto& key : c.children) children.push_back(L(key.c_str()));
    select.push_back(L("boxes.subtitle.unselect"));
    select.insert(select.end(), c.select.begin(), c.select.end());
    box().updateSubtitleMenu(c.titles, c.first, -1);
    ASSERT_TRUE(window.menu->entries.count("subtitle"));
    const auto& root = window.menu->entries.at("subtitle");
    EXPECT_EQ(root.priorityValue, 6000);
    EXPECT_EQ(root.title, L("boxes.subtitle.title"));
    ASSERT_EQ(titlesOf(root.children), children);
    const auto& selectMenu = root.children[c.children[0] == "boxes.subtitle.search" ? 1 : 0];
    EXPECT_EQ(selectMenu.ID, "subtitle");
    EXPECT_EQ(titlesOf(selectMenu.children), select);
    EXPECT_EQ(statesOf(selectMenu.children), c.states);
    const auto info = std::any_cast<ZQPlayerSubTitleInfo>(selectMenu.children.back().bizObject);
    EXPECT_EQ(info.trackIndex, static_cast<int32_t>(c.titles.size()) - 1);
    EXPECT_FALSE(info.isSecond);
  }
}

TEST_F(SubtitleBox, ChoosingFromTheMenuOrTheComboSwitchesTheFirstSubtitle) {
  play({"English", "/films/Film.srt", "/films/Film.srt"}, 0);
  box().onSubtitleLoaded();
  const auto& root = window.menu->entries.at("subtitle");
  window.fake()->clearCalls();
  root.children[0].children[2].tapEvent(nullptr);
  EXPECT_TRUE(window.calls("switchSubtitleTrack").empty()) << "the switch waits until the menu is done";
  settle();
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:1:0"}));
  EXPECT_EQ(box().subtitleLoader().selectedFirstIndex(), 1);

  auto* combo = box().mediaSettingView()->subtitleComboxCreater();
  EXPECT_EQ(combo->subtitles().size(), 4u);
  EXPECT_EQ(combo->objectValueForItemAtIndex(2), "Film.srt");
  EXPECT_EQ(combo->comboBox()->currentIndex(), 3) << "of two equal titles the last shows selected";
  EXPECT_EQ(combo->indexOfItemWithStringValue("anything"), 2) << "the text asked for plays no part";
  combo->selectionDidChange(0);
  EXPECT_EQ(window.calls("switchSubtitleTrack").back(), "switchSubtitleTrack:-1:0");
  combo->selectionDidChange(1);
  EXPECT_EQ(window.calls("switchSubtitleTrack").back(), "switchSubtitleTrack:0:0");
  window.fake()->clearCalls();
  combo->selectionDidChange(1);
  EXPECT_TRUE(window.calls("switchSubtitleTrack").empty()) << "the selected entry again does nothing";
  combo->selectionDidChange(3);
  EXPECT_EQ(window.calls("switchSubtitleTrack"), (Entries{"switchSubtitleTrack:1:0"})) << "the first index holding it";
}

TEST_F(SubtitleBox, DelayStepsSendTheWholeTotalAndAStepPastTheRangeIsNotTaken) {
  play({"English"}, 0);
  box().onSubtitleLoaded();
  window.fake()->clearCalls();
  box().delayForward();
  box().delayForward();
  box().delayBackward();
  box().resetDelay();
  EXPECT_EQ(window.calls("setSubtitleDelay"),
            (Entries{"setSubtitleDelay:500", "setSubtitleDelay:1000", "setSubtitleDelay:500", "setSubtitleDelay:0"}));

  delay().totalDelayValue = std::numeric_limits<int32_t>::max() - 100;
  window.fake()->clearCalls();
  box().delayForward();
  EXPECT_EQ(delay().totalDelayValue, std::numeric_limits<int32_t>::max() - 100);
  EXPECT_TRUE(window.calls("setSubtitleDelay").empty());
  delay().totalDelayValue = std::numeric_limits<int32_t>::min() + 499;
  box().delayBackward();
  EXPECT_TRUE(window.calls("setSubtitleDelay").empty());
}

TEST_F(SubtitleBox, TheKeysActOnlyWhileRunningWithASubtitleShownAndAloneWithoutModifiers) {
  using Keys = ZQPlayerHardwareEvent::KeyCodes;
  EXPECT_FALSE(box().virtualKeyDownWithFlagKeyCode(Keys{14})) << "nothing plays";
  play({"English"}, -1);
  box().onSubtitleLoaded();
  EXPECT_FALSE(box().virtualKeyDownWithFlagKeyCode(Keys{14})) << "no subtitle shown";
  EXPECT_FALSE(box().virtualKeyDownWithFlagKeyCode(Keys{0})) << "no search outside Simplified Chinese";
  box().selectSubtitle(0, false);
  window.fake()->clearCalls();
  EXPECT_TRUE(box().virtualKeyDownWithFlagKeyCode(Keys{14}));
  EXPECT_TRUE(box().virtualKeyDownWithFlagKeyCode(Keys{14}));
  EXPECT_TRUE(box().virtualKeyDownWithFlagKeyCode(Keys{12}));
  EXPECT_FALSE(box().virtualKeyDownWithFlagKeyCode(Keys{55, 14}));
  EXPECT_TRUE(box().virtualKeyDownWithFlagKeyCode(Keys{13}));
  EXPECT_FALSE(box().virtualKeyDownWithFlagKeyCode(Keys{1}));
  EXPECT_EQ(window.calls("setSubtitleDelay"),
            (Entries{"setSubtitleDelay:500", "setSubtitleDelay:1000", "setSubtitleDelay:500", "setSubtitleDelay:0"}));
  EXPECT_EQ(box().mediaSettingView()->delayLbl()->text(), ZQPlayerSubTitleMediaSettingView::delayText(0));

  LanguageScope chinese({"zh-Hans-CN"});
  EXPECT_TRUE(box().virtualKeyDownWithFlagKeyCode(Keys{0}));
  EXPECT_EQ(window.calls("downloadSubtitle").size(), 1u);
}

TEST_F(SubtitleBox, TheTabIsPriorityTwoAndARebuiltTabStartsAtZeroDelayWithoutTellingTheEngine) {
  window.mediaSettingBox->boxLoadView();
  play({"English"}, 0);
  box().onSubtitleLoaded();
  const auto& items = window.mediaSettingBox->view()->itemList;
  auto tab = std::find_if(items.begin(), items.end(), [](const ZQPlayerMediaSettingItem& i) { return i.priority == 2; });
  ASSERT_NE(tab, items.end());
  EXPECT_EQ(tab->name, L("boxes.subtitle.subtitle"));
  EXPECT_EQ(tab->contentView.data(), box().mediaSettingView());
  EXPECT_EQ(box().mediaSettingView()->layout().size.width(), window.mediaSettingBox->panelWidth());

  box().delayForward();
  EXPECT_EQ(box().panelDelayValue(), 500);
  QPointer<ZQPlayerSubTitleMediaSettingView> old = box().mediaSettingView();
  window.fake()->clearCalls();
  window.engine()->playPath(folder.subtitle("next.mkv"), false);
  EXPECT_NE(box().mediaSettingView(), old.data());
  EXPECT_EQ(box().panelDelayValue(), 0);
  EXPECT_FALSE(window.menu->entries.count("subtitle")) << "no entry until the list is read again";
  settle();
  EXPECT_TRUE(window.calls("setSubtitleDelay").empty());
  EXPECT_TRUE(window.menu->entries.count("subtitle")) << "the new medium's list brought it back";
  EXPECT_TRUE(old.isNull()) << "the replaced tab is gone";
}

TEST_F(SubtitleBox, TheTabIsMadeAgainOnlyWhenItHeldWhatANewOneWouldNot) {
  window.mediaSettingBox->boxLoadView();
  int plays = 0;
  const auto playNext = [&](std::vector<std::string> titles) {
    window.engine()->playPath(folder.subtitle(++plays % 2 ? "one.mkv" : "two.mkv"), false);
    ASSERT_TRUE(window.fake());
    const int32_t first = titles.empty() ? -1 : 0;
    window.fake()->setSubtitleList(std::move(titles), first);
    settle();
  };
  playNext({});
  ASSERT_TRUE(box().mediaSettingView());
  struct Case {
    const char* name;
    std::function<void()> act;
    bool rebuilt;
  };
  const std::vector<Case> cases = {
      {"an unseen tab listing nothing", [] {}, false},
      {"a listed title", [&] { box().reloadSubtitleList({"English"}, 0, -1); }, true},
      {"a delay step", [&] { box().delayForward(); }, true},
      {"a tab the user has seen",
       [&] {
         QShowEvent shown;
         QCoreApplication::sendEvent(box().mediaSettingView(), &shown);
       },
       true},
  };
  for (const auto& c : cases) {
    QPointer<ZQPlayerSubTitleMediaSettingView> before = box().mediaSettingView();
    c.act();
    playNext({});
    ASSERT_TRUE(box().mediaSettingView()) << c.name;
    EXPECT_EQ(box().mediaSettingView() != before.data(), c.rebuilt) << c.name;
    EXPECT_EQ(before.isNull(), c.rebuilt) << c.name << ": a replaced tab is freed";
    EXPECT_EQ(box().panelDelayValue(), 0) << c.name;
    EXPECT_EQ(box().mediaSettingView()->subtitleComboxCreater()->numberOfItems(), 1) << c.name;
    const auto& items = window.mediaSettingBox->view()->itemList;
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [&](const ZQPlayerMediaSettingItem& i) { return i.contentView.data() == box().mediaSettingView(); }),
              1)
        << c.name << ": the panel holds the tab once";
  }
}

TEST_F(SubtitleBox, AStopBeforeAnyTabLeavesItToTheNextTurnAndThePlayAfterStillSendsTheStyle) {
  window.mediaSettingBox->boxLoadView();
  ASSERT_FALSE(box().mediaSettingView());
  box().onPlayerDidStopWithFail(false);
  EXPECT_FALSE(box().mediaSettingView()) << "not inside the stop";
  settle();
  ASSERT_TRUE(box().mediaSettingView()) << "made on the next turn";
  QPointer<ZQPlayerSubTitleMediaSettingView> made = box().mediaSettingView();
  box().onPlayerDidStopWithFail(false);
  settle();
  EXPECT_EQ(box().mediaSettingView(), made.data()) << "an unseen empty tab stays";

  // A window whose engine exists before its first medium: the play's own stop asks for the first tab.
  SubtitleTestWindow fresh;
  fresh.mediaSettingBox->boxLoadView();
  fresh.engine()->requestSpriteThumbnail(0);
  ASSERT_TRUE(fresh.fake());
  fresh.fake()->clearCalls();
  fresh.engine()->playPath(folder.subtitle("first.mkv"), false);
  EXPECT_TRUE(fresh.subtitleBox->mediaSettingView()) << "the new source made it";
  EXPECT_EQ(fresh.calls("setSubtitleProperty:").size(), 9u) << "the style reached the engine as the source changed";
  settle();
  EXPECT_EQ(fresh.calls("setSubtitleProperty:").size(), 9u) << "and only then";
}

TEST(SubtitleDelayCombo, StartsOnTheShortestStepAndReadsEachEntry) {
  ZQPlayerSubTitleDelayComboCreater combo;
  EXPECT_EQ(combo.intervalValue, 250);
  EXPECT_EQ(combo.totalDelayValue, 0);
  combo.comboBox()->setCurrentIndex(2);
  EXPECT_EQ(combo.intervalValue, 1000);
  combo.updateInterval(7);
  EXPECT_EQ(combo.intervalValue, 1000) << "an index outside the list changes nothing";
  EXPECT_EQ(combo.indexOfItemWithStringValue("500ms"), 1);
  EXPECT_EQ(combo.indexOfItemWithStringValue("5ms"), 0);
}

}  // namespace
