// A player window made with the application's class list has its progress box on the bus. In a
// process of its own: once the list is registered every new window makes all the listed boxes.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"

TEST(ProgressBoxRegistration, EveryWindowGetsItsProgressBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto progress = ZQDelegateManager::first<ZQPlayerProgressBoxInterface>(window.id);
  ASSERT_TRUE(progress);
  EXPECT_TRUE(dynamic_cast<ZQPlayerProgressBox*>(progress.get()));
  EXPECT_EQ(ZQDelegateManager::delegates<ZQPlayerProgressBoxInterface>(window.id)->size(), 1u);
}
