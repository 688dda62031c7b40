// Key and swipe seeks silence the window's volume box while they run and put its mute state back
// once they have settled.
#include <gtest/gtest.h>

#include <functional>

#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "ProgressTestSupport.h"

namespace {

TEST(ProgressVolume, SeeksByKeyOrSwipeAreSilentUntilTheySettle) {
  struct Case {
    const char* name;
    bool soundOn;
    std::function<void(ProgressWindow&)> seek;
  };
  const std::vector<Case> cases = {
      {"right arrow", true, [](ProgressWindow& w) { EXPECT_TRUE(w.press({124})); }},
      {"left arrow while muted", false, [](ProgressWindow& w) { EXPECT_TRUE(w.press({123})); }},
      {"right arrow in the last second", true,
       [](ProgressWindow& w) {
         w.report(599500);
         EXPECT_FALSE(w.press({124}));
       }},
      {"held arrow keeps the state from before the first press", true,
       [](ProgressWindow& w) {
         for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.press({124}));
       }},
      {"swipe", true,
       [](ProgressWindow& w) {
         w.swipe(Qt::ScrollBegin, 10);
         w.swipe(Qt::ScrollUpdate, 10);
         w.swipe(Qt::ScrollEnd, 0);
       }},
      {"swipe towards before the start", true,
       [](ProgressWindow& w) {
         w.report(500);
         w.swipe(Qt::ScrollBegin, -10);
         w.swipe(Qt::ScrollEnd, -10);
       }},
  };
  for (const auto& c : cases) {
    ProgressWindow w;
    setPreference(ZQPlayerProgressBox::kSeekDurationKey, 5);
    w.engine->engine->setDuration(600000);
    w.engine->playing = true;
    w.report(100000);
    w.letThrottleRest();
    auto volume = w.window.make<ZQPlayerVolumeBox>();
    volume->setOn(c.soundOn);
    w.engine->engine->clearCalls();

    c.seek(w);
    EXPECT_FALSE(volume->isOn()) << c.name;
    EXPECT_TRUE(w.engine->engine->called("setVolume:0")) << c.name;
    ASSERT_TRUE(spinUntil([&] { return !volume->volumeIsOnRecord().has_value(); })) << c.name;
    EXPECT_EQ(volume->isOn(), c.soundOn) << c.name;
    EXPECT_EQ(w.engine->playing, true) << c.name;
  }
}

}  // namespace
