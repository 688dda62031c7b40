// A player window made with the application's class list has one media-control box, which hears
// the window's playback events once the window has loaded, and serves the media keys.
#include <gtest/gtest.h>

#include "App/ZQClassList.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/MediaControl/ZQPlayerMediaControlBox.h"
#include "MprisPeer.h"

TEST(MediaControlBoxRegistration, EveryLoadedWindowGetsOneMediaControlBox) {
  controlTestApp();
  ZQRegisterApplicationClasses();
  ControlTestWindow window;
  int boxes = 0;
  for (const auto& box : window.manager->boxArray()) boxes += dynamic_cast<ZQPlayerMediaControlBox*>(box.get()) ? 1 : 0;
  EXPECT_EQ(boxes, 1);

  ZQDelegateManager::notify<ZQPlayerBoxProtocol>(window.id, [](ZQPlayerBoxProtocol& box) { box.boxDidLoad(); });
  ZQPlayerMediaControlBox* hearing = nullptr;
  int listeners = 0;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [&](ZQPlayerEngineBoxEvent& listener) {
    if (auto* box = dynamic_cast<ZQPlayerMediaControlBox*>(&listener)) {
      hearing = box;
      ++listeners;
    }
  });
  ASSERT_TRUE(hearing);
  EXPECT_EQ(listeners, 1);
  EXPECT_EQ(hearing->TAG(), "MediaControlBox");

  MprisPeer peer;
  EXPECT_TRUE(peer.nameOwned());
  EXPECT_EQ(peer.property(MprisPeer::kPlayer, "CanPause"), QVariant(true));
}
