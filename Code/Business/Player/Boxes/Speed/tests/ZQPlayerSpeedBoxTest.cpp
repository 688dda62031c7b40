// The speed box of a player window: the speed keys, the default speed of a prepared medium, the
// button on the control bar and when it shows, and the wheel and swipes while the popover is open.
#include <gtest/gtest.h>

#include <functional>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "SpeedTestSupport.h"

namespace {

using Keys = ZQPlayerHardwareEvent::KeyCodes;
using C = ZQPlayerSpeedViewController;

std::string title(const SpeedWindow& w) { return w.box->speedBtn() ? w.box->speedBtn()->title().toStdString() : "<none>"; }

// A facade that reports a cast, registered after the window's own so that its answer counts.
class CastingFacade : public ZQPlayerControlBoxInterface {
 public:
  bool isDMRActive() override { return casting; }
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return false; }
  bool casting = true;
};

TEST(SpeedBox, SpeedKeysStepThePlayingMedium) {
  struct Case {
    const char* name;
    float start;
    std::optional<std::string> step;
    Keys keys;
    bool running;
    bool consumed;
    std::optional<std::string> heard;  // the one speed the engine gets, none for no call
    std::string title;
  };
  const std::vector<Case> cases = {
      {"command + up with a step of 0.01", 1.0f, "0.01", {55, 126}, true, true, "1.01", "1.01x"},
      {"command + down", 1.0f, "0.1", {55, 125}, true, true, "0.90", "0.9x"},
      {"up stops at 6.0", 5.99f, "0.02", {55, 126}, true, true, "6.00", "6.0x"},
      {"down stops at 0.1", 0.11f, "0.02", {55, 125}, true, true, "0.10", "0.1x"},
      {"a step that is no number is 0.01", 1.0f, "fast", {55, 126}, true, true, "1.01", "1.01x"},
      {"a number with trailing text is no number", 1.0f, "0.5x", {55, 126}, true, true, "1.01", "1.01x"},
      {"no step stored is 0.01", 1.0f, std::nullopt, {55, 125}, true, true, "0.99", "0.99x"},
      {"a step of 0 would never move", 2.0f, "0", {55, 126}, true, true, "2.01", "2.01x"},
      {"a negative step would run the wrong way", 2.0f, "-0.5", {55, 126}, true, true, "2.01", "2.01x"},
      {"nothing runs: taken, nothing changes", 1.0f, "0.1", {55, 126}, false, true, std::nullopt, "1.0x"},
      {"up alone is the volume's", 1.0f, "0.1", {126}, true, true, std::nullopt, "1.0x"},
      {"shift + up is no speed key", 1.0f, "0.1", {56, 126}, true, false, std::nullopt, "1.0x"},
  };
  for (const auto& c : cases) {
    storeSpeedPreferences(10, c.step, 1);
    SpeedWindow w;
    w.box->controller()->applySpeed(c.start);
    w.engine->running = c.running;
    w.forgetHeard();
    const int32_t volumeBefore = w.volume->value();
    EXPECT_EQ(w.press(c.keys), c.consumed) << c.name;
    const auto heard = w.speedsHeard();
    if (c.heard) {
      EXPECT_EQ(heard, std::vector<std::string>{*c.heard}) << c.name;
      EXPECT_EQ(w.volume->value(), volumeBefore) << c.name << ": a speed key leaves the volume";
    } else {
      EXPECT_TRUE(heard.empty()) << c.name;
    }
    EXPECT_EQ(title(w), c.title) << c.name;
    // A key changes the speed of this medium only.
    EXPECT_EQ(ZQPreference::defaults().doubleForKey(C::kDefaultMultipleSizeKey), 10) << c.name;
  }
}

TEST(SpeedBox, APreparedMediumStartsAtTheStoredDefault) {
  struct Case {
    const char* name;
    std::optional<double> stored;
    std::string heard, title;
    int knob;
  };
  const std::vector<Case> cases = {
      {"15 is 1.5", 15, "1.50", "1.5x", 300},
      {"unset is normal speed", std::nullopt, "1.00", "1.0x", 200},
      {"0 is normal speed", 0, "1.00", "1.0x", 200},
      {"100 is held to the most the popover offers", 100, "6.00", "6.0x", 600},
      {"3 (0.3x, below the preference slider) is kept", 3, "0.30", "0.3x", 60},
      {"45 (4.5x, above the preference slider) is kept", 45, "4.50", "4.5x", 525},
      {"0.5 is held to the least the popover offers", 0.5, "0.10", "0.1x", 0},
      {"a negative default is no speed to play at", -5, "1.00", "1.0x", 200},
      {"7.5 rounds to two decimals", 7.5, "0.75", "0.75x", 150},
  };
  for (const auto& c : cases) {
    storeSpeedPreferences(c.stored, "0.1", 0);
    SpeedWindow w;
    w.box->controller()->view();  // the knob is checked too
    w.box->controller()->applySpeed(2.5f);  // what the previous medium played at
    w.forgetHeard();
    w.prepare();
    EXPECT_EQ(w.speedsHeard(), std::vector<std::string>{c.heard}) << c.name;
    EXPECT_EQ(title(w), c.title) << c.name;
    EXPECT_EQ(w.box->controller()->speedSlider()->value(), c.knob) << c.name;
  }
}

TEST(SpeedBox, TheButtonSitsOnTheBarAndShowsWhileAMediumPlaysHere) {
  storeSpeedPreferences(12.5, "0.1", 0);
  SpeedWindow w;
  ZQButton* button = w.box->speedBtn();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(), "1.25x");
  EXPECT_EQ(button->parentWidget(), w.bar->controlView());
  EXPECT_EQ(button->size(), QSize(45, 18));
  EXPECT_TRUE(button->isHidden()) << "nothing plays yet";
  ASSERT_EQ(w.bar->toolViewList().size(), 1u);
  EXPECT_EQ(w.bar->toolViewList().front().priority, 4);

  struct Step {
    const char* name;
    std::function<void()> act;
    bool hidden;
  };
  auto casting = std::make_shared<CastingFacade>();
  const std::vector<Step> steps = {
      {"a prepared medium shows it", [&] { w.prepare(); }, false},
      {"mini mode hides it", [&] { w.box->playerWindowSwitchMiniMode(true); }, true},
      {"leaving mini mode while playing shows it", [&] { w.box->playerWindowSwitchMiniMode(false); }, false},
      {"a stop hides it", [&] { w.stop(); }, true},
      {"leaving mini mode with nothing open keeps it hidden", [&] { w.box->playerWindowSwitchMiniMode(false); }, true},
      {"the next medium shows it again", [&] { w.prepare(); }, false},
      {"a new source while casting hides it",
       [&] {
         ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(casting, w.window.id);
         ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id,
                                                           [](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceDidChanged(); });
       },
       true},
      {"a new source after the cast ended changes nothing",
       [&] {
         casting->casting = false;
         ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(w.window.id,
                                                           [](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceDidChanged(); });
       },
       true},
      {"the next video header shows it again", [&] { w.prepare(); }, false},
  };
  for (const auto& step : steps) {
    step.act();
    ASSERT_EQ(w.box->speedBtn(), button) << step.name << ": the button is made once";
    EXPECT_EQ(button->isHidden(), step.hidden) << step.name;
    EXPECT_EQ(button->parentWidget(), w.bar->controlView()) << step.name << ": every rebuilt bar gets it back";
  }
}

TEST(SpeedBox, TheWheelAndVerticalSwipesStepOnlyWhileThePopoverIsOpen) {
  struct Case {
    const char* name;
    bool open;
    std::function<void(SpeedWindow&)> input;
    std::string title;
    bool volumeMoved;
  };
  const std::vector<Case> cases = {
      {"three wheel events of 4 make one step up after the third", true,
       [](SpeedWindow& w) {
         w.wheel(4);
         w.wheel(4);
         EXPECT_EQ(w.box->controller()->currentSpeed(), 1.0f) << "still gathering";
         w.wheel(4);
         EXPECT_EQ(w.box->addDeltaY(), 0) << "the sum starts again";
       },
       "1.1x", false},
      {"a wheel notch toward the user steps down", true, [](SpeedWindow& w) { w.wheel(-15); }, "0.9x", false},
      {"the wheel with the popover closed is the volume's", false, [](SpeedWindow& w) { w.wheel(15); }, "1.0x", true},
      {"fingers moving up step up", true, [](SpeedWindow& w) { w.swipe({{0, -2}}); }, "1.1x", false},
      {"fingers moving down step down once per point", true, [](SpeedWindow& w) { w.swipe({{0, 1}, {0, 1}}); },
       "0.8x", false},
      {"a vertical swipe with the popover closed", false, [](SpeedWindow& w) { w.swipe({{0, -5}}); }, "1.0x", true},
      {"a horizontal swipe", true, [](SpeedWindow& w) { w.swipe({{5, 0}, {0, -5}}); }, "1.0x", false},
  };
  for (const auto& c : cases) {
    storeSpeedPreferences(10, "0.1", 0);
    ZQUserDefaults::setObject<int32_t>(100, ZQPlayerVolumeBox::kValueCacheKey);
    ZQUserDefaults::setObject<bool>(true, ZQPlayerVolumeBox::kIsOnCacheKey);
    SpeedWindow w;
    w.prepare();
    if (c.open) w.openPopover();
    ASSERT_EQ(w.box->isPopoverShown(), c.open) << c.name;
    const int32_t volumeBefore = w.volume->value();
    c.input(w);
    EXPECT_EQ(title(w), c.title) << c.name;
    EXPECT_EQ(w.volume->value() != volumeBefore, c.volumeMoved) << c.name;
  }
}

TEST(SpeedBox, ASpeedOtherThanNormalSwitchesFrameInterpolationOff) {
  storeSpeedPreferences(10, "0.5", 0);
  storePreference(ZQPlayerControlViewBox::kEnableFrameInterpolationKey, true);
  SpeedWindow w;
  w.prepare();
  ASSERT_EQ(w.bar->controlView()->interpFrameBtn->state(), ZQButton::kStateOn);
  w.press({55, 126});
  EXPECT_FALSE(ZQPreference::defaults().boolForKey(ZQPlayerControlViewBox::kEnableFrameInterpolationKey));
  EXPECT_EQ(w.bar->controlView()->interpFrameBtn->state(), ZQButton::kStateOff);
}

}  // namespace
