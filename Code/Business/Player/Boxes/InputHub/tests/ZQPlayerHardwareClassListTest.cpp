// The application's class list makes the input hub under its box-list name.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

TEST(InputHubClassListTest, TheHubIsMadeByItsNameOnTheBoxList) {
  ZQRegisterApplicationClasses();
  const auto& names = ZQPlayerBoxManager::boxClassNames;
  ASSERT_NE(std::find(names.begin(), names.end(), std::string("ZQPlayerHardwareBox")), names.end());
  auto factory = classFromName("ZQPlayerHardwareBox");
  ASSERT_TRUE(factory.has_value());
  auto box = std::dynamic_pointer_cast<ZQPlayerHardwareBox>((*factory)());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->TAG(), "HardwareBox");
  EXPECT_EQ(box->direction(), BeginDirection::none);
}
