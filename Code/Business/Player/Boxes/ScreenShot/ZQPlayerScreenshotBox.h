#pragma once
// Saves the current video frame of its window as a PNG: the tool menu's screenshot row and the
// S key ask the engine for the picture; once the file is there a notification names it, and a
// click on it, or on the row's folder icon, shows the screenshot folder.
#include <string>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/Capture/ZQCaptureNotifier.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"

class ZQPlayerScreenshotBox : public ZQPlayerBaseBox,
                              public ZQPlayerToolBoxEvent,
                              public ZQPlayerHardwareEvent,
                              public ZQCaptureNotificationObserver {
 public:
  static constexpr const char* screenshotNotification = "toolBoxScreenshot";
  static constexpr const char* kSavedPathKey = "screenShotSavedPath";
  static constexpr const char* kKey = "screenshot";
  static constexpr int64_t kPriority = 1;

  ZQPlayerScreenshotBox() = default;
  ~ZQPlayerScreenshotBox() override;
  std::string className() const override { return "ZQPlayerScreenshotBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  void takeScreenshot();
  // The next free file in the screenshot folder; creates the folder on the way.
  std::string screenshotPath() const;
  // Posts the saved notification when the file is there, else a failure notice.
  void postSavedNotification(const std::string& path);

  // The localised name of the tool row, by which clicks are recognised.
  static std::string itemName();

  // ZQPlayerToolBoxEvent
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  void onToolImageClickWithItem(const ZQPlayerToolItemRef& item) override;
  // ZQPlayerHardwareEvent: exactly the S key, no modifier.
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  // ZQCaptureNotificationObserver
  void onNotificationClick(const ZQCaptureNotification& notification) override;
};
