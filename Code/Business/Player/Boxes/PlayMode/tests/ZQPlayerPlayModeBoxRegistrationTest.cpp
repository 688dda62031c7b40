// A player window made with the application's class list has one play-mode box, which the
// window's playlist finds under the play-mode role.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlayMode/ZQPlayerPlayModeBox.h"

TEST(PlayModeBoxRegistration, EveryWindowGetsOnePlayModeBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerPlayModeBoxInterface>(window.id);
  ASSERT_TRUE(boxes);
  ASSERT_EQ(boxes->size(), 1u);
  auto* box = dynamic_cast<ZQPlayerPlayModeBox*>(boxes->front().get());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->TAG(), "PlayModeBox");
  EXPECT_EQ(ZQDelegateManager::listeners(ZQDelegateManager::key("ZQPlayerPlayModeBoxInterface", window.id)).size(), 1u);
}
