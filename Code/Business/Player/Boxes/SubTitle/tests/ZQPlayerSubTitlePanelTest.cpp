// The subtitle tab: where its controls go, what its controls store and send, the preset marks
// after the debounced refresh, the delay buttons and the open panel's choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/ColorExtension.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "SubtitleTestSupport.h"

namespace {

using Entries = std::vector<std::string>;
using Layout = ZQPlayerSubTitleMediaSettingLayout;

std::string L(const char* key) { return zq::platform::localizedString(key, key); }

Layout::Input sampleInput(double width) {
  Layout::Input in;
  in.width = width;
  in.fitted.fill(QSizeF(40, 16));
  in.textWidth.fill(24);
  in.hasSearch = true;
  in.presetTextWidths = {30, 30, 30};
  return in;
}

TEST(SubtitlePanelLayout, APanelOfThreeHundredPlacesTheRowsAtTheirNumbers) {
  const Layout l = Layout::make(sampleInput(300));
  const auto& r = l.rows;
  EXPECT_EQ(r[Layout::kTrackCombo], QRectF(20, 41, 260, 30));
  EXPECT_EQ(r[Layout::kDelayLabel].topLeft(), QPointF(20, 91));
  EXPECT_EQ(r[Layout::kReset].right(), 280);
  EXPECT_EQ(r[Layout::kStepCombo].x(), r[Layout::kMinus].right() + 10);
  EXPECT_EQ(r[Layout::kStepCombo].center().y(), r[Layout::kMinus].center().y());
  EXPECT_EQ(r[Layout::kSearch].x(), r[Layout::kLocal].right() + 14);
  EXPECT_EQ(r[Layout::kFontNameCombo].x(), 153);
  EXPECT_EQ(r[Layout::kFontNameCombo].right(), 283);
  EXPECT_EQ(r[Layout::kFontNameCombo].center().y(), r[Layout::kFontNameLabel].center().y() + 1);
  EXPECT_EQ(r[Layout::kItalic].x(), 258);
  EXPECT_EQ(r[Layout::kBold].x(), 231);
  EXPECT_EQ(r[Layout::kFontSizeCombo].x(), 153);
  EXPECT_EQ(r[Layout::kFontSizeCombo].right(), 229);
  for (int row : {Layout::kShadowSlider, Layout::kHeightSlider}) {
    EXPECT_EQ(r[row].x(), 152);
    EXPECT_EQ(r[row].right(), 280);
  }
  EXPECT_EQ(r[Layout::kShadowValue].right(), 146);
  EXPECT_EQ(r[Layout::kOutlineColorWell], QRectF(229, r[Layout::kColorLabel].center().y() - 8.5, 51, 17));
  EXPECT_EQ(r[Layout::kFontColorWell].right(), 206);
  ASSERT_EQ(l.presets.size(), 3u);
  EXPECT_EQ(l.presets[0].right(), 280);
  EXPECT_EQ(l.presets[1].right(), l.presets[0].x() - 11);
  EXPECT_EQ(l.presets[0].width(), 52);
  EXPECT_FALSE(l.styleLabelHidden);
  EXPECT_EQ(l.size, QSizeF(300, r[Layout::kStyleLabel].bottom() + 30));
}

TEST(SubtitlePanelLayout, APanelTooNarrowForThePresetsHidesTheStyleLabel) {
  EXPECT_TRUE(Layout::make(sampleInput(200)).styleLabelHidden);
  EXPECT_FALSE(Layout::make(sampleInput(260)).styleLabelHidden);
}

class SubtitlePanel : public ::testing::Test {
 protected:
  EngineTestEnvironment environment;
  SubtitleTestWindow window;
  TestFolder folder;

  int refreshes = 0;

  void SetUp() override {
    window.play(folder.subtitle("clip.mkv"));
    ASSERT_TRUE(view());
    view()->fontPropertySettings().updateUIBlock = [this, v = QPointer<ZQPlayerSubTitleMediaSettingView>(view())] {
      ++refreshes;
      if (v) v->updateUI();
    };
  }
  ZQPlayerSubTitleMediaSettingView* view() { return window.subtitleBox->mediaSettingView(); }
  ZQButton* presetButton(size_t i) { return view()->subTitleStyleList()[i]->customAssociateView; }
  // Waits for the debounced refresh the last change scheduled.
  void refreshed() {
    const int before = refreshes;
    ASSERT_TRUE(settleUntil([&] { return refreshes > before; }));
  }
  std::vector<bool> marks() {
    std::vector<bool> marked;
    for (size_t i = 0; i < 3; ++i) marked.push_back(presetButton(i)->currentTitleColor() == ZQUIKitStyle::white(0.9));
    return marked;
  }
};

TEST_F(SubtitlePanel, TheTabIsLaidOutAtThePanelWidthAndOffersSearchOnlyInSimplifiedChinese) {
  EXPECT_EQ(view()->layout().size.width(), window.mediaSettingBox->panelWidth());
  EXPECT_FALSE(view()->downloadButton());
  LanguageScope chinese({"zh-Hans-CN", "en"});
  ZQPlayerSubTitleMediaSettingView tab(window.boxManager);
  ASSERT_TRUE(tab.downloadButton());
  EXPECT_EQ(tab.downloadButton()->x(), tab.openButton()->geometry().right() + 1 + 14);
  EXPECT_EQ(tab.layout().size.width(), window.mediaSettingBox->panelWidth());
}

TEST_F(SubtitlePanel, APresetIsMarkedAfterTheRefreshAndAnyOtherValueUnmarksIt) {
  presetButton(1)->click();
  refreshed();
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(presetButton(0)->currentTitleColor(), ZQUIKitStyle::colorFromHex("#979797"));
  EXPECT_EQ(view()->fontSizeComboxCreater()->currentItem(), QString("19"));

  view()->fontSizePicked("24");
  refreshed();
  EXPECT_EQ(view()->fontPropertySettings().fontSize(), 24);
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
  const auto record = environment.defaults().dataForKey("subtitle_settings_fontSize");
  ASSERT_TRUE(record);
  EXPECT_EQ(std::string(record->begin(), record->end()), "\"24\"");
  view()->fontSizePicked("big");
  EXPECT_EQ(view()->fontPropertySettings().fontSize(), 24) << "a size that does not read changes nothing";
}

TEST_F(SubtitlePanel, AFontThisMachineLacksShowsTheFamilyThatDrawsItAndKeepsItsNameStored) {
  QComboBox* names = view()->fontNameComboxCreater()->comboBox();
  ASSERT_GT(names->count(), 0);
  view()->fontPropertySettings().setFontName("No Such Family 7");
  refreshed();
  EXPECT_GE(names->currentIndex(), 0) << "the box shows an installed family, not a blank";
  EXPECT_NE(names->currentText(), QString("No Such Family 7"));
  EXPECT_FALSE(names->currentText().isEmpty());
  EXPECT_EQ(view()->fontPropertySettings().fontName(), "No Such Family 7") << "the stored name is kept";
  const QString installed = names->itemText(0);
  view()->fontPropertySettings().setFontName(installed.toStdString());
  refreshed();
  EXPECT_EQ(names->currentText(), installed);
  EXPECT_EQ(names->placeholderText(), QString());
}

TEST_F(SubtitlePanel, AColourPickedInTheWellIsStoredWithItsSignSoNoPresetMatchesIt) {
  ZQPlayerSubTitleElegantStyle().apply(view()->fontPropertySettings());
  refreshed();
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
  view()->fontColorWell()->setColor(*ColorExtension::color("E5FFFFFF"));
  view()->onFontColorWellAction();
  refreshed();
  EXPECT_EQ(environment.defaults().stringForKey("kZQPlayerSubTitleFontColorKey"), "#E5FFFFFF");
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
}

TEST_F(SubtitlePanel, AClearOutlineColourTurnsTheOutlineOffWhileTheSquareKeepsTheColour) {
  QColor clearRed(255, 0, 0, 0);
  view()->fontOutLineColorWell()->setColor(clearRed);
  view()->onOutLineColorWellAction();
  refreshed();
  EXPECT_FALSE(view()->fontPropertySettings().fontOutLine());
  EXPECT_EQ(view()->fontOutLineColorWell()->color().alpha(), 0);
  EXPECT_EQ(view()->fontOutLineBorderColor().rgb(), clearRed.rgb());
  view()->fontOutLineColorWell()->setColor(QColor(0, 0, 255));
  view()->onOutLineColorWellAction();
  refreshed();
  EXPECT_TRUE(view()->fontPropertySettings().fontOutLine());
  EXPECT_EQ(view()->fontOutLineColorWell()->color(), QColor(0, 0, 255));
}

TEST_F(SubtitlePanel, TheDelayButtonsSendTheWholeTotalAndTheLabelFollows) {
  window.fake()->clearCalls();
  view()->plusButton()->click();
  view()->plusButton()->click();
  view()->minusButton()->click();
  EXPECT_EQ(view()->delayLbl()->text(), ZQPlayerSubTitleMediaSettingView::delayText(250));
  view()->resetButton()->click();
  EXPECT_EQ(window.calls("setSubtitleDelay"),
            (Entries{"setSubtitleDelay:250", "setSubtitleDelay:500", "setSubtitleDelay:250", "setSubtitleDelay:0"}));
  EXPECT_EQ(ZQPlayerSubTitleMediaSettingView::delayText(1500).toStdString(), "Subtitle delay: 1.5s");
  EXPECT_EQ(ZQPlayerSubTitleMediaSettingView::delayText(250).toStdString(), "Subtitle delay: 0.25s");

  view()->delayComboxCreater()->comboBox()->setCurrentIndex(1);
  view()->plusButton()->click();
  view()->plusButton()->click();
  const int width = view()->delayLbl()->width();
  window.subtitleBox->delayForward();
  EXPECT_EQ(view()->delayLbl()->text(), ZQPlayerSubTitleMediaSettingView::delayText(1500));
  EXPECT_EQ(view()->delayLbl()->width(), width) << "a change from the box does not resize the label";
  EXPECT_EQ(window.calls("setSubtitleDelay").back(), "setSubtitleDelay:1500");
}

TEST_F(SubtitlePanel, TheSlidersStoreTheirValues) {
  view()->fontShadowSlider()->setValue(126);
  view()->fontShadowSliderAction();
  EXPECT_EQ(view()->fontShadowValueLbl()->text(), "1.3");
  EXPECT_DOUBLE_EQ(environment.defaults().doubleForKey("kZQPlayerSubTitleFontShadowKey"), 1.3);
  view()->fontAlignSlider()->setValue(view()->fontAlignSlider()->maximum());
  view()->heightPositionSliderAction();
  EXPECT_EQ(environment.defaults().integerForKey("kZQPlayerSubTitleFontAlignKey"), 255);
  EXPECT_EQ(view()->fontAlignValueLbl()->text(), "255");
}

TEST_F(SubtitlePanel, TheOpenPanelHandsOnlyItsFirstChoiceAndACancelNothing) {
  const auto first = folder.subtitle("one.srt");
  const auto second = folder.subtitle("two.srt");
  view()->openPanelRunner = [] { return QStringList(); };
  view()->openButton()->click();
  EXPECT_FALSE(window.subtitleBox->subtitleLoader().forceloadSubtitle());
  view()->openPanelRunner = [&] { return QStringList{QString::fromStdString(first), QString::fromStdString(second)}; };
  view()->openButton()->click();
  EXPECT_EQ(window.subtitleBox->subtitleLoader().forceloadSubtitle(), first);
  ASSERT_TRUE(settleUntil([&] { return window.calls("loadSubtitleFromFile").size() == 1; }));
  EXPECT_EQ(window.calls("loadSubtitleFromFile")[0], "loadSubtitleFromFile:" + first + ":0");
}

TEST_F(SubtitlePanel, TheSearchButtonAsksTheBoxAndPlaysItsTitleBackToTheSearchText) {
  LanguageScope chinese({"zh-Hans-CN"});
  ZQPlayerSubTitleMediaSettingView tab(window.boxManager);
  tab.delegate = window.subtitleBox;
  ASSERT_TRUE(tab.downloadButton());
  tab.downloadButton()->click();
  EXPECT_EQ(window.calls("downloadSubtitle").size(), 1u);
  const QString loading = QString::fromStdString(L("boxes.subtitle.download2.loading"));
  ASSERT_TRUE(settleUntil([&] { return tab.downloadButton()->title().startsWith(loading); }));
  ASSERT_TRUE(settleUntil([&] { return tab.downloadButton()->title() == loading + "..."; }));
  ASSERT_TRUE(settleUntil([&] { return tab.downloadButton()->title() == QString::fromStdString(L("boxes.subtitle.download2")); }));
}

}  // namespace
