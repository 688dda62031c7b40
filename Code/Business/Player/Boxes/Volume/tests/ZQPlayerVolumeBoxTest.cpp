// The volume box of a player window: what it starts from, what the keys, the wheel and swipes do
// to it, what playback hears and what is stored, and the silence of seeks.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "Foundation/UIKit/Input/ZQInputOwnership.h"

#include <functional>
#include <limits>

#include "Business/Player/tests/PlayerTestSupport.h"
#include "VolumeTestSupport.h"

namespace {

using Keys = ZQPlayerHardwareEvent::KeyCodes;
const char* const kValue = ZQPlayerVolumeBox::kValueCacheKey;
const char* const kIsOn = ZQPlayerVolumeBox::kIsOnCacheKey;

std::string text(const std::optional<std::string>& stored) { return stored.value_or("<absent>"); }

TEST(VolumeBox, StartsFromWhatIsStored) {
  struct Case {
    const char* name;
    std::optional<std::string> value, isOn;
    int32_t expectedValue;
    bool expectedOn;
    std::optional<std::string> valueAfter, isOnAfter;
  };
  const std::vector<Case> cases = {
      {"first launch writes only the value", std::nullopt, std::nullopt, 100, true, "100", std::nullopt},
      {"both stored", "80", "false", 80, false, "80", "false"},
      {"no switch yet", "80", std::nullopt, 80, true, "80", "true"},
      {"out of range is kept until the next change", "250", "true", 250, true, "250", "true"},
      {"an unreadable value starts afresh and ignores the switch", "\"loud\"", "false", 100, true, "100", "false"},
      {"a value beyond 32 bits is unreadable", "4294967296", "true", 100, true, "100", "true"},
      {"an unreadable switch counts as absent", "30", "1", 30, true, "30", "true"},
  };
  for (const auto& c : cases) {
    storeVolume(c.value, c.isOn);
    VolumeWindow w;
    EXPECT_EQ(w.box->value(), c.expectedValue) << c.name;
    EXPECT_EQ(w.box->isOn(), c.expectedOn) << c.name;
    EXPECT_EQ(text(storedText(kValue)), text(c.valueAfter)) << c.name;
    EXPECT_EQ(text(storedText(kIsOn)), text(c.isOnAfter)) << c.name;
    EXPECT_TRUE(w.heard().empty()) << c.name << ": playback hears the volume when a medium is prepared";
  }
}

TEST(VolumeBox, KeysStepTheVolumeAndTheMuteSwitch) {
  struct Case {
    const char* name;
    std::string value, isOn;
    Keys keys;
    bool consumed;
    int32_t expectedValue;
    bool expectedOn;
    std::optional<int32_t> lastHeard;
  };
  const std::vector<Case> cases = {
      {"up", "50", "true", {126}, true, 55, true, 55},
      {"down", "50", "true", {125}, true, 45, true, 45},
      {"up stops at 200", "198", "true", {126}, true, 200, true, 200},
      {"down at 3 ends muted at 0", "3", "true", {125}, true, 0, false, 0},
      {"up while muted starts from 0", "80", "false", {126}, true, 5, true, 5},
      {"down while muted loses the remembered volume", "80", "false", {125}, true, 0, false, 0},
      {"command + slash mutes", "60", "true", {55, 44}, true, 60, false, 0},
      {"command + slash unmutes", "70", "false", {55, 44}, true, 70, true, 70},
      {"unmuting at 0 plays at 0", "0", "false", {55, 44}, true, 0, true, 0},
      {"up from a stored 250 comes into range", "250", "true", {126}, true, 200, true, 200},
      {"down from a stored 250 comes into range", "250", "true", {125}, true, 200, true, 200},
      {"command + up is another key", "50", "true", {55, 126}, false, 50, true, std::nullopt},
      {"shift + down is another key", "50", "true", {56, 125}, false, 50, true, std::nullopt},
      {"the seek keys are not the volume's", "50", "true", {124}, false, 50, true, std::nullopt},
  };
  for (const auto& c : cases) {
    storeVolume(c.value, c.isOn);
    VolumeWindow w;
    EXPECT_EQ(w.press(c.keys), c.consumed) << c.name;
    EXPECT_EQ(w.box->value(), c.expectedValue) << c.name;
    EXPECT_EQ(w.box->isOn(), c.expectedOn) << c.name;
    const auto heard = w.heard();
    if (c.lastHeard) {
      ASSERT_FALSE(heard.empty()) << c.name;
      EXPECT_EQ(heard.back(), *c.lastHeard) << c.name;
      // What the next window starts from.
      EXPECT_EQ(storedText(kValue), std::to_string(c.expectedValue)) << c.name;
      EXPECT_EQ(storedText(kIsOn), c.expectedOn ? "true" : "false") << c.name;
    } else {
      EXPECT_TRUE(heard.empty()) << c.name;
    }
  }
}

TEST(VolumeBox, TheNextWindowStartsFromTheLastChange) {
  storeVolume(std::nullopt, std::nullopt);
  {
    VolumeWindow first;
    first.press({125});
    first.press({55, 44});
  }
  VolumeWindow next;
  EXPECT_EQ(next.box->value(), 95);
  EXPECT_FALSE(next.box->isOn());
}

TEST(VolumeBox, TheWheelAndVerticalSwipesMoveTheVolume) {
  struct Case {
    const char* name;
    std::string value, isOn;
    std::function<void(VolumeWindow&)> input;
    int32_t expectedValue;
    bool expectedOn;
  };
  const std::vector<Case> cases = {
      {"a notch away from the user raises by one", "50", "true", [](VolumeWindow& w) { w.wheel(120); }, 51, true},
      {"three notches toward the user", "50", "true",
       [](VolumeWindow& w) {
         for (int i = 0; i < 3; ++i) w.wheel(-120);
       },
       47, true},
      {"less than a line while muted writes 0", "80", "false", [](VolumeWindow& w) { w.wheel(48); }, 0, false},
      {"fine wheel steps add up to a line", "50", "true",
       [](VolumeWindow& w) {
         for (int i = 0; i < 8; ++i) w.wheel(15);
       },
       51, true},
      {"a turn back drops the fraction", "50", "true",
       [](VolumeWindow& w) {
         w.wheel(100);
         w.wheel(-30);
         w.wheel(100);
       },
       50, true},
      {"the wheel stops at 200", "199", "true", [](VolumeWindow& w) { w.wheel(120 * 5); }, 200, true},
      {"fingers moving down lower", "50", "true", [](VolumeWindow& w) { w.swipe({{0, 3}}); }, 47, true},
      {"fingers moving up raise", "50", "true", [](VolumeWindow& w) { w.swipe({{0, -4}, {0, -2}}); }, 56, true},
      {"fingers moving up while muted", "50", "false", [](VolumeWindow& w) { w.swipe({{0, -4}}); }, 4, true},
      {"a swipe down past 0 mutes", "2", "true", [](VolumeWindow& w) { w.swipe({{0, 5}}); }, 0, false},
      {"a swipe in eighths of a degree", "50", "true", [](VolumeWindow& w) { w.swipe({{0, 24}}, true); }, 47, true},
      {"a horizontal swipe is not the volume's", "50", "true", [](VolumeWindow& w) { w.swipe({{3, 0}, {0, 9}}); },
       50, true},
  };
  for (const auto& c : cases) {
    storeVolume(c.value, c.isOn);
    VolumeWindow w;
    c.input(w);
    EXPECT_EQ(w.box->value(), c.expectedValue) << c.name;
    EXPECT_EQ(w.box->isOn(), c.expectedOn) << c.name;
    EXPECT_EQ(storedText(kValue), std::to_string(c.expectedValue)) << c.name;
    if (!w.heard().empty()) {
      EXPECT_EQ(w.heard().back(), c.expectedOn ? c.expectedValue : 0) << c.name;
    }
  }
  // A horizontal gesture changes nothing at all.
  storeVolume("50", "true");
  VolumeWindow w;
  w.swipe({{3, 0}});
  EXPECT_TRUE(w.heard().empty());
}

TEST(VolumeBox, TheWheelOverASidePanelLeavesTheVolumeAlone) {
  storeVolume("50", "true");
  VolumeWindow w;
  // A panel that keeps its input, shown somewhere on the screen, and an ordinary view beside it.
  QWidget panel;
  panel.setGeometry(400, 300, 200, 200);
  auto* list = new QWidget(&panel);
  list->setGeometry(10, 10, 100, 100);
  ZQInputOwnership::claim(&panel);
  panel.show();
  QWidget video;
  video.setGeometry(700, 300, 200, 200);
  video.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&video));

  w.wheel(120, list->mapToGlobal(QPoint(50, 50)));
  EXPECT_EQ(w.box->value(), 50) << "the wheel over the panel's list is the list's";
  w.wheel(120, video.mapToGlobal(QPoint(50, 50)));
  EXPECT_EQ(w.box->value(), 51) << "over the video it is the volume's";
}

TEST(VolumeBox, PlaybackNeverHearsMoreThanTheRangeOrSoundWhileMuted) {
  storeVolume("250", "true");
  VolumeWindow w;
  EXPECT_EQ(w.box->effectiveVolume(), 200);
  w.box->setOn(true);
  EXPECT_EQ(w.heard(), std::vector<int32_t>{200}) << "a stored 250 is handed on as the most playback takes";
  w.box->setOn(false);
  w.forgetHeard();
  w.box->setValue(90);
  EXPECT_EQ(w.heard(), std::vector<int32_t>{0}) << "a new value while muted stays silent";
  EXPECT_EQ(w.box->value(), 90);
  for (int32_t v : {-7, 201, std::numeric_limits<int32_t>::min()}) {
    w.box->setValue(v);
    EXPECT_GE(w.box->value(), 0);
    EXPECT_LE(w.box->value(), 200);
  }
  // Sums beyond the 32-bit range stop at the ends of it.
  storeVolume(std::to_string(std::numeric_limits<int32_t>::max()), "true");
  VolumeWindow edge;
  EXPECT_TRUE(edge.press({126}));
  EXPECT_EQ(edge.box->value(), 200);
  EXPECT_TRUE(edge.box->isOn());
}

TEST(VolumeBox, SeeksSilenceThePlaybackAndPutTheMuteStateBack) {
  // Sound on: silent during the seek, back afterwards; the switch as stored stays the user's.
  storeVolume("70", "true");
  VolumeWindow w;
  w.box->muteForSeeking();
  EXPECT_EQ(w.heard(), std::vector<int32_t>{0});
  EXPECT_FALSE(w.box->isOn());
  EXPECT_EQ(storedText(kIsOn), "true");
  w.box->recoverAfterSeeking();
  ASSERT_TRUE(spinUntil([&] { return w.box->isOn(); }));
  EXPECT_EQ(w.heard().back(), 70);
  EXPECT_FALSE(w.box->volumeIsOnRecord());

  // Two seeks before the first restore: the state before the first comes back, once, and not
  // while the second is still running.
  w.forgetHeard();
  w.box->muteForSeeking();
  w.box->recoverAfterSeeking();
  w.box->muteForSeeking();
  runMainQueueFor(300);
  EXPECT_FALSE(w.box->isOn()) << "the second seek is still running";
  w.box->recoverAfterSeeking();
  w.box->recoverAfterSeeking();
  ASSERT_TRUE(spinUntil([&] { return w.box->isOn(); }));
  runMainQueueFor(300);
  EXPECT_EQ(w.heard(), (std::vector<int32_t>{0, 0, 70}));

  // Muted before the seek: stays muted.
  storeVolume("70", "false");
  VolumeWindow muted;
  muted.box->muteForSeeking();
  muted.box->recoverAfterSeeking();
  ASSERT_TRUE(spinUntil([&] { return !muted.box->volumeIsOnRecord(); }));
  EXPECT_FALSE(muted.box->isOn());
  for (int32_t v : muted.heard()) EXPECT_EQ(v, 0);

  // A finish without a seek changes nothing.
  storeVolume("70", "true");
  VolumeWindow idle;
  idle.box->recoverAfterSeeking();
  runMainQueueFor(300);
  EXPECT_TRUE(idle.heard().empty());
  EXPECT_TRUE(idle.box->isOn());
}

TEST(VolumeBox, AWindowClosedDuringASeekLeavesTheNextOneWithSound) {
  storeVolume("70", "true");
  {
    VolumeWindow w;
    w.box->muteForSeeking();
    w.box->recoverAfterSeeking();
  }  // gone before the restore ran
  runMainQueueFor(300);
  VolumeWindow next;
  EXPECT_TRUE(next.box->isOn());
  EXPECT_EQ(next.box->value(), 70);
}

TEST(VolumeBox, AClosingWindowStillStoresButNoLongerApplies) {
  storeVolume("50", "true");
  VolumeWindow w;
  w.window.manager.reset();
  EXPECT_TRUE(w.box->virtualKeyDownWithFlagKeyCode({126}));
  EXPECT_EQ(w.box->value(), 55);
  EXPECT_EQ(storedText(kValue), "55");
  EXPECT_TRUE(w.heard().empty());
}

}  // namespace
