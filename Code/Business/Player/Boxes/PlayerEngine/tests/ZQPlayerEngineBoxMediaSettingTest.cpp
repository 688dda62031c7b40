// The picture tab the engine box makes: once per window, on the first video header, handed to
// the media-settings box at priority 0 after the stored adjustments went to the engine.
#include <gtest/gtest.h>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingController.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "EngineBoxTestSupport.h"

namespace {

TEST(EngineBoxPictureTab, MadeOnceOnTheFirstVideoHeaderWithTheStoredValuesSent) {
  EngineTestEnvironment environment;
  EngineTestWindow window;
  ZQPreference::setValue(20, "kPlayerSatValueKey");
  auto mediaBox = std::make_shared<ZQPlayerMediaSettingBox>();
  mediaBox->init({{"id", window.id}, {"boxManager", window.boxManager}});
  mediaBox->boxLoadView();

  window.box->playPath(makeMediaFile("clip.mp4"), false);
  ASSERT_TRUE(settleUntil([&] { return window.box->mediaSettingController() != nullptr; }));
  EXPECT_TRUE(window.fake()->called("hue:50:20:50"));
  ASSERT_EQ(mediaBox->itemList().size(), 1u);
  EXPECT_EQ(mediaBox->itemList()[0].priority, 0);
  const auto controller = window.box->mediaSettingController();
  EXPECT_EQ(mediaBox->itemList()[0].contentView.data(), controller->view.data());
  EXPECT_EQ(controller->player.lock(), window.box->player());

  window.box->playPath(makeMediaFile("clip2.mp4"), false);
  ASSERT_TRUE(settleUntil([&] { return window.fake()->currentPath().find("clip2") != std::string::npos; }));
  settle();
  EXPECT_EQ(window.box->mediaSettingController(), controller);
  EXPECT_EQ(mediaBox->itemList().size(), 1u);
  window.box->stop(false);
  settle();
}

}  // namespace
