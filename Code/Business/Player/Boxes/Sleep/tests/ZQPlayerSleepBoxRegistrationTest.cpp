// A player window made with the application's class list has one sleep box, which hears the
// window's playback events from its creation on.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Sleep/ZQPlayerSleepBox.h"

TEST(SleepBoxRegistration, EveryWindowGetsOneSleepBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  ZQPlayerSleepBox* hearing = nullptr;
  int listeners = 0;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [&](ZQPlayerEngineBoxEvent& listener) {
    if (auto* box = dynamic_cast<ZQPlayerSleepBox*>(&listener)) {
      hearing = box;
      ++listeners;
    }
  });
  ASSERT_TRUE(hearing);
  EXPECT_EQ(listeners, 1);
  EXPECT_EQ(hearing->TAG(), "SleepBox");
}
