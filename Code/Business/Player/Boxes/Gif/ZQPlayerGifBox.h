#pragma once
// Records a few seconds of the playing video as a GIF: the tool menu's GIF row and Ctrl+S start
// a recording of the set length and height with a countdown control; when it ends the saved
// file is announced, and the GIF folder opens from the notification or the row's icon.
#include <memory>
#include <optional>
#include <string>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/Capture/ZQCaptureNotifier.h"
#include "Business/Player/Boxes/Gif/ZQPlayerGifManager.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"

class ZQPlayerGifBox : public ZQPlayerBaseBox,
                       public ZQPlayerEngineBoxEvent,
                       public ZQPlayerToolBoxEvent,
                       public ZQPlayerHardwareEvent,
                       public ZQCaptureNotificationObserver,
                       public ZQPlayerGifViewDelegate {
 public:
  static constexpr const char* gifNotification = "toolBoxGif";
  static constexpr const char* kSavedPathKey = "GIFSavedPath";
  static constexpr int64_t kPriority = 2;

  ZQPlayerGifBox() = default;
  ~ZQPlayerGifBox() override;
  std::string className() const override { return "ZQPlayerGifBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  void startRecording();
  // The next free file in the GIF folder; creates the folder on the way.
  std::string gifPath() const;
  static int32_t gifImageHeight();
  static std::string itemName();

  bool isGifShowing() const { return isGifShowing_; }
  const std::optional<std::string>& showGifPath() const { return showGifPath_; }
  ZQPlayerGifManager* gifManager() const { return gifManager_.get(); }

  // ZQPlayerGifViewDelegate
  void gifViewDidFinishRecording() override;
  // ZQPlayerToolBoxEvent
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  void onToolImageClickWithItem(const ZQPlayerToolItemRef& item) override;
  // ZQPlayerHardwareEvent: exactly Ctrl (the command key) with S.
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  // ZQPlayerEngineBoxEvent
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQCaptureNotificationObserver
  void onNotificationShow(const ZQCaptureNotification& notification) override;
  void onNotificationClick(const ZQCaptureNotification& notification) override;

 private:
  bool isGifShowing_ = false;
  std::optional<std::string> showGifPath_;
  std::unique_ptr<ZQPlayerGifManager> gifManager_;
};
