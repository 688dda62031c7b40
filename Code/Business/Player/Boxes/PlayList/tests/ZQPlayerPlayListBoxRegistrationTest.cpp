// A player window made with the application's class list has one playlist box, which hears the
// window's engine events and keys.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"

TEST(PlayListBoxRegistration, EveryWindowGetsOnePlayListBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerPlayListBoxInterface>(window.id);
  ASSERT_TRUE(boxes);
  ASSERT_EQ(boxes->size(), 1u);
  auto* box = dynamic_cast<ZQPlayerPlayListBox*>(boxes->front().get());
  ASSERT_TRUE(box);
  bool hearsEngine = false;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
      window.id, [&](ZQPlayerEngineBoxEvent& l) { hearsEngine = hearsEngine || dynamic_cast<ZQPlayerPlayListBox*>(&l) == box; });
  bool hearsKeys = false;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(
      window.id, [&](ZQPlayerHardwareEvent& l) { hearsKeys = hearsKeys || dynamic_cast<ZQPlayerPlayListBox*>(&l) == box; });
  EXPECT_TRUE(hearsEngine);
  EXPECT_TRUE(hearsKeys);
  EXPECT_EQ(box->TAG(), "PlayListBox");
}
