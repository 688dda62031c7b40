// The fixed box list and the creation walk.
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxProtocol.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

const std::array<const char*, 35> ZQPlayerBoxManager::boxClassNames = {
    "ZQPlayerWakeUpBox",        "ZQPlayerFullScreenBox",  "ZQPlayerEngineBox",     "ZQPlayerMediaSettingBox",
    "ZQPlayerControlViewBox",   "ZQPlayerNoticeBox",      "ZQPlayerOpenFileBox",   "ZQPlayerFloatingMenuBox",
    "ZQPlayerAudioTrackBox",    "ZQPlayerSubTitleBox",    "ZQPlayerPlayModeBox",   "ZQPlayerPlaySortBox",
    "ZQPlayerPlayListBox",      "ZQPlayerSleepBox",       "ZQPlayerMediaControlBox", "ZQPlayerControlHeaderBox",
    "ZQPlayerToolBox",          "ZQPlayerPluginBox",      "ZQPlayerHardwareBox",   "ZQPlayerVideoCaptureBox",
    "ZQPlayerGifBox",           "ZQPlayerScreenshotBox",  "ZQPlayerSpriteBox",     "ZQPlayerTouchBarBox",
    "ZQPlayerVolumeBox",        "ZQPlayerProgressBox",    "ZQPlayerSpeedBox",      "ZQPlayerDMSBox",
    "ZQPlayerDMRBox",           "ZQPlayerControlBox",     "ZQPlayerBTBox",         "ZQPlayerRightSideContainerBox",
    "ZQPlayerLoopPlayBox",      "ZQPlayerScoreBox",       "ZQDownloadGuideBox",
};

ZQPlayerBoxManager::~ZQPlayerBoxManager() = default;

void ZQPlayerBoxManager::init(const std::string& windowId) {
  boxArray_.clear();
  id_.reset();
  const std::string busKey = ZQDelegateManager::key(ZQPlayerBoxProtocol::key, windowId);
  for (const char* name : boxClassNames) {
    auto factory = classFromName(name);
    if (!factory) continue;
    auto box = std::dynamic_pointer_cast<ZQPlayerBoxProtocol>((*factory)());
    if (!box) continue;
    // Set before the box initialises, so that it can read the id from its manager.
    id_ = windowId;
    ZQPlayerBoxParameters parameters{{"id", windowId}, {"boxManager", shared_from_this()}};
    box->init(parameters);
    boxArray_.push_back(box);
    ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(box), busKey); });
  }
  // Without any box the id is still the window's: every lookup under it simply finds nothing.
  id_ = windowId;
}
