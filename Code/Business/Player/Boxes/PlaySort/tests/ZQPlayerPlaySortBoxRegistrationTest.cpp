// A player window made with the application's class list has one sort box on the bus.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlaySort/ZQPlayerPlaySortBox.h"

TEST(PlaySortBoxRegistration, EveryWindowGetsOneSortBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerPlaySortBoxInterface>(window.id);
  ASSERT_TRUE(boxes);
  ASSERT_EQ(boxes->size(), 1u);
  auto* box = dynamic_cast<ZQPlayerPlaySortBox*>(boxes->front().get());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->TAG(), "PlaySortBox");
}
