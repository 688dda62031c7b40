// The volume on the control bar: the bar shows the volume box's state whenever it is built, a
// medium is prepared or the volume changes; the bar's button and slider, the engine's reports and
// dragging the progress slider reach playback through the volume box.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "VolumeTestSupport.h"

namespace {

const char* const kValue = ZQPlayerVolumeBox::kValueCacheKey;

struct VolumeBar : VolumeWindow {
  explicit VolumeBar(bool withVolumeBox = true) : VolumeWindow(withVolumeBox) {
    bar = window.make<ZQPlayerControlViewBox>();
    bar->boxLoadView();
    view()->resize(1000, 80);
  }
  ZQPlayerControlView* view() { return bar->controlView(); }
  bool buttonOn() { return view()->volumeBtn->state() == ZQButton::kStateOn; }
  int barValue() { return view()->volumeBar->value(); }
  QString number() { return view()->volumeText->text().value_or(QString()); }
  void prepare() {
    engine->running = true;
    engine->playing = true;
    engine->type = ZQMediaType::File;
    bar->onPlayerPrepared();
  }
  // Presses the volume slider at a share of its width and lets go there.
  void clickVolumeBar(double share) {
    ZQSlider* slider = view()->volumeBar;
    const QPoint at(static_cast<int>(share * slider->width()), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
  }

  std::shared_ptr<ZQPlayerControlViewBox> bar;
};

TEST(VolumeOnTheBar, EveryNewBarShowsTheVolumeBoxsState) {
  struct Case {
    const char* name;
    std::string value, isOn;
    bool buttonOn;
    int barValue;
  };
  const std::vector<Case> cases = {
      {"on", "40", "true", true, 40},
      {"muted shows an empty bar", "40", "false", false, 0},
      {"above 100 fills the bar", "150", "true", true, 100},
  };
  for (const auto& c : cases) {
    storeVolume(c.value, c.isOn);
    VolumeBar b;
    EXPECT_EQ(b.buttonOn(), c.buttonOn) << c.name;
    EXPECT_EQ(b.barValue(), c.barValue) << c.name;
    // The bar that replaces it after a stop starts from the box as well.
    b.box->setOn(!b.box->isOn());
    b.bar->onPlayerDidStopWithFail(false);
    EXPECT_EQ(b.buttonOn(), b.box->isOn()) << c.name << " after a stop";
    EXPECT_EQ(b.barValue(), b.box->isOn() ? std::min(b.box->value(), 100) : 0) << c.name << " after a stop";
  }
}

TEST(VolumeOnTheBar, APreparedMediumHearsTheEffectiveVolume) {
  struct Case {
    const char* name;
    bool withVolumeBox;
    std::string value, isOn;
    int32_t heard;
    bool buttonOn;
  };
  const std::vector<Case> cases = {
      {"on", true, "80", "true", 80, true},
      {"muted", true, "80", "false", 0, false},
      {"a stored 250 as the most playback takes", true, "250", "true", 200, true},
      {"without a volume box the stored volume", false, "60", "true", 60, true},
      {"without a volume box the stored switch", false, "60", "false", 0, true},
  };
  for (const auto& c : cases) {
    storeVolume(c.value, c.isOn);
    VolumeBar b(c.withVolumeBox);
    b.forgetHeard();
    b.prepare();
    EXPECT_EQ(b.heard(), std::vector<int32_t>{c.heard}) << c.name;
    if (c.withVolumeBox) {
      EXPECT_EQ(b.buttonOn(), c.buttonOn) << c.name;
    }
  }
  // The bar shows a change made between two media when the next one is prepared.
  storeVolume("30", "true");
  VolumeBar b;
  b.box->setValue(90);
  EXPECT_EQ(b.barValue(), 30) << "a change made outside the bar's inputs";
  b.prepare();
  EXPECT_EQ(b.barValue(), 90);
}

TEST(VolumeOnTheBar, KeysAndTheWheelShowOnTheBar) {
  storeVolume("50", "true");
  VolumeBar b;
  b.press({126});
  EXPECT_EQ(b.barValue(), 55);
  EXPECT_EQ(b.number(), "55");
  b.press({55, 44});
  EXPECT_FALSE(b.buttonOn());
  EXPECT_EQ(b.barValue(), 0);
  EXPECT_EQ(b.number(), "0");
  b.wheel(120);
  EXPECT_TRUE(b.buttonOn()) << "the wheel starts from silence while muted";
  EXPECT_EQ(b.barValue(), 1);
  EXPECT_EQ(b.number(), "1");
}

TEST(VolumeOnTheBar, TheVolumeButtonMutesThroughTheBox) {
  storeVolume("65", "true");
  VolumeBar b;
  b.forgetHeard();
  QTest::mouseClick(b.view()->volumeBtn, Qt::LeftButton);
  EXPECT_FALSE(b.box->isOn());
  EXPECT_EQ(b.box->value(), 65) << "muting keeps the volume";
  EXPECT_EQ(b.heard(), std::vector<int32_t>{0});
  EXPECT_FALSE(b.buttonOn());
  EXPECT_EQ(b.barValue(), 0);
  EXPECT_EQ(b.number(), "0");
  QTest::mouseClick(b.view()->volumeBtn, Qt::LeftButton);
  EXPECT_TRUE(b.box->isOn());
  EXPECT_EQ(b.heard(), (std::vector<int32_t>{0, 65}));
  EXPECT_EQ(b.barValue(), 65);
  EXPECT_EQ(b.number(), "65");
  EXPECT_EQ(storedText(ZQPlayerVolumeBox::kIsOnCacheKey), "true");
}

TEST(VolumeOnTheBar, TheVolumeSliderSetsTheBoxsVolume) {
  storeVolume("40", "true");
  VolumeBar b;
  b.clickVolumeBar(0.0);
  EXPECT_EQ(b.box->value(), 0);
  EXPECT_FALSE(b.box->isOn()) << "the slider at its start mutes";
  EXPECT_FALSE(b.buttonOn());
  EXPECT_EQ(b.heard().back(), 0);
  b.forgetHeard();
  b.clickVolumeBar(0.5);
  const int32_t middle = b.box->value();
  EXPECT_GT(middle, 20);
  EXPECT_LT(middle, 80);
  EXPECT_TRUE(b.box->isOn());
  EXPECT_TRUE(b.buttonOn());
  EXPECT_EQ(b.barValue(), middle);
  EXPECT_EQ(b.number(), QString::number(middle));
  // The switch comes on before the new value: first the old volume (0), then the new one.
  ASSERT_GE(b.heard().size(), 2u);
  EXPECT_EQ(b.heard().front(), 0);
  EXPECT_EQ(b.heard().back(), middle);
  EXPECT_EQ(storedText(kValue), std::to_string(middle));
  b.clickVolumeBar(1.0);
  EXPECT_EQ(b.box->value(), 100) << "the slider reaches 100; keys and wheel the rest";
}

TEST(VolumeOnTheBar, AVolumeReportedByTheEngineBecomesTheWindowsVolume) {
  storeVolume("50", "true");
  VolumeBar b;
  struct Step {
    int32_t reported;
    bool on;
  };
  for (const Step& s : {Step{130, true}, Step{0, false}, Step{20, true}}) {
    b.engine->engine->setVolume(s.reported);
    b.bar->onVolumeChange();
    EXPECT_EQ(b.box->value(), s.reported);
    EXPECT_EQ(b.box->isOn(), s.on);
    EXPECT_EQ(b.number(), QString::number(s.reported));
    EXPECT_EQ(storedText(kValue), std::to_string(s.reported));
  }
}

TEST(VolumeOnTheBar, DraggingTheProgressSliderIsSilentUntilTheSeekSettles) {
  storeVolume("70", "true");
  VolumeBar b;
  auto progress = b.window.make<ZQPlayerProgressBox>();
  b.engine->engine->setDuration(600000);
  b.prepare();
  ZQSlider* slider = b.view()->progressBar;
  ASSERT_TRUE(slider->isEnabled());
  b.forgetHeard();
  const QPoint at(slider->width() / 2, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(b.heard(), std::vector<int32_t>{0}) << "silent while the slider is held";
  EXPECT_EQ(storedText(ZQPlayerVolumeBox::kIsOnCacheKey), "true");
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(spinUntil([&] { return b.box->isOn(); }));
  EXPECT_EQ(b.heard().back(), 70);
  EXPECT_TRUE(b.buttonOn());
}

}  // namespace
