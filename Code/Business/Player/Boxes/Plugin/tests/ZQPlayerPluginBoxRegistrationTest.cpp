// A player window made with the application's class list has one plug-in box, which hears the
// bar's rebuilds and the window's mini mode from its creation on.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Plugin/ZQPlayerPluginBox.h"

TEST(PluginBoxRegistration, EveryWindowGetsOnePluginBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  int barListeners = 0;
  ZQPlayerPluginBox* hearing = nullptr;
  ZQDelegateManager::notify<ZQPlayerControlViewBoxEvent>(window.id, [&](ZQPlayerControlViewBoxEvent& listener) {
    if (auto* box = dynamic_cast<ZQPlayerPluginBox*>(&listener)) {
      hearing = box;
      ++barListeners;
    }
  });
  int windowListeners = 0;
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(window.id, [&](ZQPlayerWindowEvent& listener) {
    if (auto* box = dynamic_cast<ZQPlayerPluginBox*>(&listener)) {
      EXPECT_EQ(box, hearing);
      ++windowListeners;
    }
  });
  ASSERT_TRUE(hearing);
  EXPECT_EQ(barListeners, 1);
  EXPECT_EQ(windowListeners, 1);
  EXPECT_EQ(hearing->TAG(), "PluginBox");
}
