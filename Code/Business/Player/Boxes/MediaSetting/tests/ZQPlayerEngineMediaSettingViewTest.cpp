// The picture tab: the rules of its rows, the presets applied and matched, the stored values
// with a veto, the layout at the panel width, and the tab the engine box makes on a video header.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingController.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/UIKit/Slider/ZQSlider.h"

namespace {

using View = ZQPlayerEngineMediaSettingView;

void clearStored() {
  for (const char* key : {View::kValKey, View::kSatKey, View::kHueKey}) ZQPreference::defaults().removeObject(key);
}

// A window with a media-settings box (for the width) and a tab wired to a recording engine.
struct PictureTab {
  PictureTab() {
    controlTestApp();
    clearStored();
    mediaBox = window.make<ZQPlayerMediaSettingBox>();
    engine = std::make_shared<Corvex::FakeCorvex>();
    view = std::make_unique<View>(window.manager);
    controller = std::make_shared<ZQPlayerEngineMediaSettingController>();
    controller->player = engine;
    controller->view = view.get();
    view->delegate = controller;
  }
  ~PictureTab() { clearStored(); }
  std::vector<std::string> calls() {
    auto out = engine->calls();
    engine->clearCalls();
    return out;
  }
  static void pick(ZQSegmentedView* row, int index) { row->btns()[static_cast<size_t>(index)]->click(); }
  void moveSlider(ZQSlider* slider, int value) {
    slider->setValue(value);
    emit slider->action(slider);
  }
  void clickPreset(int index) {
    auto* button = view->renderModeView()[static_cast<size_t>(index)]->findChild<ZQButton*>("tag10");
    button->click();
  }
  std::vector<int64_t> stored() const {
    auto& d = ZQPreference::defaults();
    return {d.integerForKey(View::kValKey), d.integerForKey(View::kHueKey), d.integerForKey(View::kSatKey)};
  }

  ControlTestWindow window;
  std::shared_ptr<ZQPlayerMediaSettingBox> mediaBox;
  std::shared_ptr<Corvex::FakeCorvex> engine;
  std::unique_ptr<View> view;
  std::shared_ptr<ZQPlayerEngineMediaSettingController> controller;
};

TEST(PictureTabRules, AspectRotationAndMirrorEntries) {
  struct Aspect {
    QString title;
    std::pair<int32_t, int32_t> sent;
  };
  for (const Aspect& c : std::vector<Aspect>{{"16:9", {16, 9}}, {"4:3", {4, 3}}, {"1:1", {1, 1}}, {"5:4", {5, 4}},
                                             {View::sizeTitles()[0], {0, 0}}, {"a:3", {0, 3}}, {"1:2:3", {0, 0}},
                                             {"", {0, 0}}}) {
    EXPECT_EQ(View::aspectForTitle(c.title), c.sent) << c.title.toStdString();
  }
  EXPECT_EQ(View::rotationForTitle("270°"), std::optional<int32_t>(270));
  EXPECT_EQ(View::rotationForTitle("0°"), std::optional<int32_t>(0));
  EXPECT_EQ(View::rotationForTitle("x°"), std::nullopt);
  EXPECT_EQ(View::rotateTitles(), (QStringList{"0°", "90°", "180°", "270°"}));
  EXPECT_EQ(View::mirrorAngles(0), std::make_pair(0, 0));
  EXPECT_EQ(View::mirrorAngles(1), std::make_pair(180, 0));
  EXPECT_EQ(View::mirrorAngles(2), std::make_pair(0, 180));
}

TEST(PictureTabRules, PresetMatchingIgnoresContrast) {
  struct Case {
    int32_t val, sat, hue;
    int preset;
  };
  for (const Case& c : std::vector<Case>{{50, 50, 50, 0}, {75, 60, 50, 1}, {40, 45, 50, 2}, {50, 40, 50, 3},
                                         {75, 61, 50, -1}, {50, 50, 51, -1}}) {
    EXPECT_EQ(View::matchingPreset(c.val, c.sat, c.hue), c.preset) << c.val << "/" << c.sat << "/" << c.hue;
  }
  for (const auto& preset : View::renderModePresets()) EXPECT_EQ(preset.count("contrast"), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(View::presetCellX(300, i), 20 + 70 * i);
}

TEST(PictureTab, WithNothingStoredTheSlidersSitAtTheMiddleAndTheDefaultPresetIsMarked) {
  PictureTab t;
  EXPECT_EQ(t.view->lightnessSlider()->value(), 50);
  EXPECT_EQ(t.view->saturationSlider()->value(), 50);
  EXPECT_EQ(t.view->contrastSlider()->value(), 50);
  EXPECT_EQ(t.view->highlightedRenderMode(), 0);
  EXPECT_TRUE(t.calls().empty());  // the tab sends nothing by itself
  t.view->applyHSV();
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"hue:50:50:50"}));
}

TEST(PictureTab, RowsSendTheirEngineRequests) {
  PictureTab t;
  PictureTab::pick(t.view->sizeRadioSegment(), 2);
  PictureTab::pick(t.view->sizeRadioSegment(), 0);
  PictureTab::pick(t.view->rotateSegment(), 3);
  PictureTab::pick(t.view->mirrorSegment(), 1);
  PictureTab::pick(t.view->mirrorSegment(), 2);
  PictureTab::pick(t.view->mirrorSegment(), 0);
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"displayAspect:4:3", "displayAspect:0:0", "rotate:270:3", "rotate:180:1",
                                                 "rotate:0:2", "rotate:0:1", "rotate:180:2", "rotate:0:1", "rotate:0:2"}));
  // Without an engine nothing is sent and nothing breaks.
  t.engine.reset();
  PictureTab::pick(t.view->rotateSegment(), 1);
}

TEST(PictureTab, PresetsApplyTheirValuesAndSlidersReevaluateTheMarking) {
  PictureTab t;
  t.clickPreset(1);
  EXPECT_EQ(t.stored(), (std::vector<int64_t>{75, 50, 60}));
  EXPECT_EQ(t.view->lightnessSlider()->value(), 75);
  EXPECT_EQ(t.view->saturationSlider()->value(), 60);
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"hue:50:60:75"}));
  EXPECT_EQ(t.view->highlightedRenderMode(), 1);

  t.moveSlider(t.view->saturationSlider(), 61);
  EXPECT_EQ(t.view->highlightedRenderMode(), -1);
  t.moveSlider(t.view->saturationSlider(), 60);
  EXPECT_EQ(t.view->highlightedRenderMode(), 1);
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"hue:50:61:75", "hue:50:60:75"}));

  // A reset stores 50 for its row only.
  t.view->onLightnessResetActionWithSender(nullptr);
  EXPECT_EQ(t.stored(), (std::vector<int64_t>{50, 50, 60}));
  EXPECT_EQ(t.view->lightnessSlider()->value(), 50);
  EXPECT_EQ(t.view->highlightedRenderMode(), -1);
  t.view->onSaturationResetActionWithSender(nullptr);
  EXPECT_EQ(t.view->highlightedRenderMode(), 0);

  // The ancient preset differs from the default only in its contrast and saturation.
  t.clickPreset(3);
  EXPECT_EQ(t.stored(), (std::vector<int64_t>{50, 50, 40}));
  EXPECT_EQ(t.view->highlightedRenderMode(), 3);
}

TEST(PictureTab, AVetoKeepsTheStoredValueWhileTheTabAndTheEngineTakeTheNewOne) {
  class Veto : public ZQPreferenceObserverProtocol {
   public:
    std::optional<bool> valueShouldChanged(const zq::platform::DefaultsValue&, const std::string&) override { return false; }
  };
  PictureTab t;
  auto veto = std::make_shared<Veto>();
  ZQPreference::addObserver(veto, View::kSatKey);
  t.moveSlider(t.view->saturationSlider(), 0);
  EXPECT_EQ(t.view->sat(), 0);
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"hue:50:0:50"}));
  EXPECT_EQ(ZQPreference::defaults().integerForKey(View::kSatKey), 50);
}

TEST(PictureTab, StoredValuesAreReadWhenTheTabIsMade) {
  PictureTab first;
  ZQPreference::setValue(30, View::kValKey);
  ZQPreference::setValue(70, View::kHueKey);
  ZQPreference::setValue(20, View::kSatKey);
  View second(first.window.manager);
  EXPECT_EQ(second.lightnessSlider()->value(), 30);
  EXPECT_EQ(second.contrastSlider()->value(), 70);
  EXPECT_EQ(second.saturationSlider()->value(), 20);
  EXPECT_EQ(second.highlightedRenderMode(), -1);
  EXPECT_EQ(second.sizeRadioSegment()->selectedIndex, std::optional<int>(0));
}

TEST(PictureTab, LaidOutAtThePanelWidth) {
  PictureTab t;
  const double W = t.mediaBox->panelWidth();
  EXPECT_EQ(t.view->width(), static_cast<int>(W));
  EXPECT_EQ(t.view->sizeRadioSegment()->geometry().x(), 20);
  EXPECT_EQ(t.view->sizeRadioSegment()->width(), static_cast<int>(W) - 40);
  EXPECT_EQ(t.view->mirrorSegment()->width(), 195);
  const auto& cells = t.view->renderModeView();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0]->x(), 20);
  EXPECT_EQ(cells[0]->size(), QSize(50, 72));
  EXPECT_EQ(t.view->height(), cells[0]->y() + 72 + 20);
  EXPECT_GT(cells[0]->y(), t.view->mirrorSegment()->y());
}

}  // namespace
