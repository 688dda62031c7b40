// A player window made with the application's class list has one loop box, which hears the
// window's input and its engine.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"

TEST(LoopPlayBoxRegistration, EveryWindowGetsOneLoopBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  int loops = 0;
  ZQPlayerLoopPlayBox* box = nullptr;
  ZQDelegateManager::notify<ZQPlayerHardwareEvent>(window.id, [&](ZQPlayerHardwareEvent& listener) {
    if (auto* found = dynamic_cast<ZQPlayerLoopPlayBox*>(&listener)) {
      ++loops;
      box = found;
    }
  });
  ASSERT_EQ(loops, 1);
  bool hearsEngine = false;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
      window.id, [&](ZQPlayerEngineBoxEvent& listener) { hearsEngine = hearsEngine || dynamic_cast<ZQPlayerLoopPlayBox*>(&listener) == box; });
  EXPECT_TRUE(hearsEngine);
  EXPECT_EQ(box->TAG(), "LoopPlayBox");
}
