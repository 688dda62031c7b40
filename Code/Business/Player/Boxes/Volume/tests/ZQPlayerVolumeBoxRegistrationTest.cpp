// A player window made with the application's class list has one volume box, which hears both
// the volume role and the window's input.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"

TEST(VolumeBoxRegistration, EveryWindowGetsOneVolumeBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto volumes = ZQDelegateManager::delegates<ZQPlayerVolumeBoxInterface>(window.id);
  ASSERT_TRUE(volumes);
  ASSERT_EQ(volumes->size(), 1u);
  auto* box = dynamic_cast<ZQPlayerVolumeBox*>(volumes->front().get());
  ASSERT_TRUE(box);
  bool hearsInput = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& listener) { hearsInput = hearsInput || dynamic_cast<ZQPlayerVolumeBox*>(&listener) == box; });
  EXPECT_TRUE(hearsInput);
  EXPECT_EQ(box->TAG(), "VolumeBox");
}
