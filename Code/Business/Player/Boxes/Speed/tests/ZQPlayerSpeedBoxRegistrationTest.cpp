// A player window made with the application's class list has one speed box, which hears the
// speed role and the window's input.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedBox.h"

TEST(SpeedBoxRegistration, EveryWindowGetsOneSpeedBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto speeds = ZQDelegateManager::delegates<ZQPlayerSpeedBoxInterface>(window.id);
  ASSERT_TRUE(speeds);
  ASSERT_EQ(speeds->size(), 1u);
  auto* box = dynamic_cast<ZQPlayerSpeedBox*>(speeds->front().get());
  ASSERT_TRUE(box);
  bool hearsInput = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& listener) { hearsInput = hearsInput || dynamic_cast<ZQPlayerSpeedBox*>(&listener) == box; });
  EXPECT_TRUE(hearsInput);
  EXPECT_EQ(box->TAG(), "SpeedBox");
  EXPECT_FALSE(box->isPopoverShown());
}
