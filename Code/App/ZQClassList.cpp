#include "App/ZQClassList.h"

#include "Business/Player/Boxes/BT/Download/ZQPlayerBTDownloadViewController.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"
#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileBox.h"
#include "Business/Player/Boxes/PlayMode/ZQPlayerPlayModeBox.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"
#include "Business/Player/Module/ZQPlayerAppDelegate.h"
#include "Business/Preference/Module/ZQPreferenceAppDelegate.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedBox.h"
#include "Business/Player/Boxes/MediaControl/ZQPlayerMediaControlBox.h"
#include "Business/Player/Boxes/Sleep/ZQPlayerSleepBox.h"
#include "Business/Player/Boxes/PlaySort/ZQPlayerPlaySortBox.h"
#include "Business/Player/Boxes/PlayList/ZQPlayerPlayListBox.h"
#include "Business/Player/Boxes/FloatingMenu/ZQPlayerFloatingMenuBox.h"
#include "Business/Player/Boxes/Notice/ZQPlayerNoticeBox.h"
#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderBox.h"
#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenBox.h"
#include "Business/Player/Boxes/Tool/ZQPlayerToolBox.h"
#include "Business/Player/Boxes/WakeUp/ZQPlayerWakeUpBox.h"
#include "Business/Player/Boxes/Plugin/ZQPlayerPluginBox.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleBox.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackBox.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSBox.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"
#include "Business/Player/Boxes/AudioTrack/ZQPlayerAudioTrackBox.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSBox.h"
#include "Business/Player/Boxes/DMR/ZQPlayerDMRBox.h"
#include "Business/Plugin/Module/ZQPluginAppDelegate.h"
#include "Business/Player/Boxes/ScreenShot/ZQPlayerScreenshotBox.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifBox.h"
#include "Business/Player/Boxes/Sprite/ZQPlayerSpriteBox.h"
#include "Business/Player/Boxes/TouchBar/ZQPlayerTouchBarBox.h"
#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureBox.h"
#include "Business/Services/Notification/ZQSystemNotificationAppDelegate.h"
#include "Business/Services/Update/ZQUpdateAppDelegate.h"
#include "Business/Services/FileInfo/ZQFileInfoAppDelegate.h"
#include "Business/Services/Feedback/ZQFeedbackAppDelegate.h"
#include "Business/Player/Boxes/Score/ZQPlayerScoreBox.h"
#include "Business/Player/Boxes/DownloadGuide/ZQDownloadGuideBox.h"

void ZQRegisterApplicationClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Modules and boxes enter here as they are built; a name missing here is skipped at lookup.
  ZQClassRegistry::registerClass<ZQPlayerAppDelegate>("ZQPlayerAppDelegate");
  ZQClassRegistry::registerClass<ZQPreferenceAppDelegate>("ZQPreferenceAppDelegate");
  ZQClassRegistry::registerClass<ZQPlayerHardwareBox>("ZQPlayerHardwareBox");
  ZQClassRegistry::registerClass<ZQPlayerEngineBox>("ZQPlayerEngineBox");
  ZQClassRegistry::registerClass<ZQPlayerRightSideContainerBox>("ZQPlayerRightSideContainerBox");
  ZQClassRegistry::registerClass<ZQPlayerControlBox>("ZQPlayerControlBox");
  ZQClassRegistry::registerClass<ZQPlayerControlViewBox>("ZQPlayerControlViewBox");
  ZQClassRegistry::registerClass<ZQPlayerOpenFileBox>("ZQPlayerOpenFileBox");
  ZQClassRegistry::registerClass<ZQPlayerProgressBox>("ZQPlayerProgressBox");
  ZQClassRegistry::registerClass<ZQPlayerVolumeBox>("ZQPlayerVolumeBox");
  ZQClassRegistry::registerClass<ZQPlayerLoopPlayBox>("ZQPlayerLoopPlayBox");
  ZQClassRegistry::registerClass<ZQPlayerSpeedBox>("ZQPlayerSpeedBox");
  ZQClassRegistry::registerClass<ZQPlayerPlayModeBox>("ZQPlayerPlayModeBox");
  ZQClassRegistry::registerClass<ZQPlayerMediaControlBox>("ZQPlayerMediaControlBox");
  ZQClassRegistry::registerClass<ZQPlayerSleepBox>("ZQPlayerSleepBox");
  ZQClassRegistry::registerClass<ZQPlayerPlaySortBox>("ZQPlayerPlaySortBox");
  ZQClassRegistry::registerClass<ZQPlayerPlayListBox>("ZQPlayerPlayListBox");
  ZQClassRegistry::registerClass<ZQPlayerFloatingMenuBox>("ZQPlayerFloatingMenuBox");
  ZQClassRegistry::registerClass<ZQPlayerNoticeBox>("ZQPlayerNoticeBox");
  ZQClassRegistry::registerClass<ZQPlayerControlHeaderBox>("ZQPlayerControlHeaderBox");
  ZQClassRegistry::registerClass<ZQPlayerWakeUpBox>("ZQPlayerWakeUpBox");
  ZQClassRegistry::registerClass<ZQPlayerFullScreenBox>("ZQPlayerFullScreenBox");
  ZQClassRegistry::registerClass<ZQPlayerToolBox>("ZQPlayerToolBox");
  ZQClassRegistry::registerClass<ZQPlayerPluginBox>("ZQPlayerPluginBox");
  ZQClassRegistry::registerClass<ZQPlayerMediaSettingBox>("ZQPlayerMediaSettingBox");
  ZQClassRegistry::registerClass<ZQPlayerAudioTrackBox>("ZQPlayerAudioTrackBox");
  ZQClassRegistry::registerClass<ZQPlayerDMSBox>("ZQPlayerDMSBox");
  ZQClassRegistry::registerClass<ZQPlayerBTBox>("ZQPlayerBTBox");
  ZQClassRegistry::registerClass<ZQPlayerDMRBox>("ZQPlayerDMRBox");
  // The torrent box opens its download dialog through this maker.
  ZQPlayerBTDownloadViewController::install();
  ZQClassRegistry::registerClass<ZQPluginAppDelegate>("ZQPluginAppDelegate");
  ZQClassRegistry::registerClass<ZQPlayerScreenshotBox>("ZQPlayerScreenshotBox");
  ZQClassRegistry::registerClass<ZQPlayerGifBox>("ZQPlayerGifBox");
  ZQClassRegistry::registerClass<ZQPlayerSpriteBox>("ZQPlayerSpriteBox");
  ZQClassRegistry::registerClass<ZQPlayerTouchBarBox>("ZQPlayerTouchBarBox");
  ZQClassRegistry::registerClass<ZQPlayerVideoCaptureBox>("ZQPlayerVideoCaptureBox");
  ZQClassRegistry::registerClass<ZQSystemNotificationAppDelegate>("ZQSystemNotificationAppDelegate");
  ZQClassRegistry::registerClass<ZQUpdateAppDelegate>("ZQUpdateAppDelegate");
  ZQClassRegistry::registerClass<ZQFileInfoAppDelegate>("ZQFileInfoAppDelegate");
  ZQClassRegistry::registerClass<ZQFeedbackAppDelegate>("ZQFeedbackAppDelegate");
  ZQClassRegistry::registerClass<ZQPlayerScoreBox>("ZQPlayerScoreBox");
  ZQClassRegistry::registerClass<ZQDownloadGuideBox>("ZQDownloadGuideBox");
  ZQClassRegistry::registerClass<ZQPlayerSubTitleBox>("ZQPlayerSubTitleBox");
}
