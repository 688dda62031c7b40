#pragma once
// The casting box of a player window: casts the window's local file to a DLNA renderer and, while
// it casts, stands in for the engine box, sending the window's engine notifications so that the
// bar, the playlist and the other boxes behave as for local playback. It owns the window's DLNA
// player, adds the cast entry to the tool menu, opens the renderer list and shows an overlay with
// a way back to local playback. The polling of the renderer lives in ZQPlayerDMSBoxPolling.cpp.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerDMSInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"
#include "Corvex/AppleDLNAPlayer.h"

namespace zq::platform {
class DispatchQueue;
}
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

class ZQWindowController;
class ZQPlayerDMSViewController;

class ZQPlayerDMSBox : public ZQPlayerBaseBox,
                       public ZQPlayerToolBoxEvent,
                       public ZQPlayerEngineBoxEvent,
                       public ZQPlayerWindowEvent,
                       public ZQPlayerDMSInterface,
                       public ZQPlayerDMSViewEvent,
                       public Corvex::AppleDLNAEventDelegator {
 public:
  static constexpr const char* kToolItemKey = "dmsKey";
  static constexpr int64_t kToolItemPriority = 5;
  static constexpr const char* kEmptyURLMark = "quorvel_emptyurl";

  ZQPlayerDMSBox();
  ~ZQPlayerDMSBox() override;
  std::string className() const override { return "ZQPlayerDMSBox"; }

  // Base first, then the four bus roles and the tool item.
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;

  // --- ZQPlayerToolBoxEvent ---
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  // --- ZQPlayerEngineBoxEvent (from the engine box and from this box) ---
  void onPlayerSourceWillChanged() override;
  void onPlayerSourceDidChanged() override;
  void onPlayerDidStopWithFail(bool fail) override;
  // --- ZQPlayerWindowEvent ---
  void playerWindowWiilClose() override;
  void playerWindowSwitchMiniMode(bool isMiniMode) override;
  // --- ZQPlayerDMSInterface ---
  void play(const std::string& path) override;
  void stop(bool fail) override;
  void pause(bool pause) override;
  void notifyPauseChanged(bool pause) override;
  std::optional<QUrl> castingURL() override;
  void loadRenderers(ZQPlayerDMSView& view) override;
  void updateActDMRUUID(const std::string& uuid) override;
  // Read by the timer queue too.
  std::shared_ptr<Corvex::AppleDLNAPlayer> player() const override {
    std::lock_guard lock(playerMutex_);
    return player_;
  }
  bool seeking() const override { return seeking_; }
  void setSeeking(bool seeking) override { seeking_ = seeking; }
  bool running() const override { return running_; }
  // --- ZQPlayerDMSViewEvent ---
  void onConnect(bool isConnect, const std::string& name) override;
  // --- Corvex::AppleDLNAEventDelegator (any thread) ---
  void onDMRAdded(std::shared_ptr<Corvex::DMRInfo> info) override;
  void onDMRRemoved(std::shared_ptr<Corvex::DMRInfo> info) override;

  // The back button: stop the cast and play the file here from where the renderer was.
  void backToLocal();
  void startDLNA();
  void showDMSWindow();

  // "dms" / "dmr" + device serial + window id.
  std::string clientUUID() const;
  std::string ownRendererUUID() const;

  // --- Polling (ZQPlayerDMSBoxPolling.cpp) ---
  void startStatusTimer(int64_t afterMs);
  void startProgressTimer();
  // Ends whatever timer is armed: no tick armed before can run or arm another.
  void cancelTimer();
  bool hasTimer() const;
  // The delay of the next progress tick for a position: the next multiple of 400 ms.
  static int64_t progressDelay(int64_t positionMs);
  // What a progress tick does next.
  enum class TickStep { Continue, Stop, End };
  static TickStep progressStep(int32_t status, int64_t position, int64_t duration);

  // For tests and the renderer list.
  const std::optional<std::string>& playingPath() const { return playingPath_; }
  const std::string& connectName() const { return connectName_; }
  QWidget* dmsView() const { return dmsView_; }
  ZQLabel* connectMessage() const { return connectMessage_; }
  ZQLabel* titleView() const { return titleView_; }
  ZQButton* backButton() const { return backButton_; }
  const std::shared_ptr<ZQPlayerDMSViewController>& viewController() const { return viewController_; }
  const std::shared_ptr<ZQWindowController>& controller() const { return controller_; }
  const ZQPlayerToolItemRef& toolItem() const { return toolItem_; }
  // Settings handed to the DLNA player when it is made (tests poll faster).
  static void setPlayerSettings(const Corvex::DLNAPlayerSettings& settings);
  // Where the error for a medium that cannot be cast goes; the alert by default.
  static void setErrorPresenter(std::function<void(const QString&)> presenter);

 private:
  template <class F>
  void postEngineEvent(F&& send);
  void makeOverlay();
  void updateProgress(uint64_t generation);
  void updateProgressTime(uint64_t generation);
  void onStopProgressTime(bool isEnd);
  // Arms a timer of the given generation; false when another arming or a cancel came first.
  bool arm(uint64_t expected, int64_t delayMs, bool status);

  std::shared_ptr<ZQWindowController> controller_;
  std::shared_ptr<ZQPlayerDMSViewController> viewController_;
  mutable std::mutex playerMutex_;
  std::shared_ptr<Corvex::AppleDLNAPlayer> player_;
  std::optional<std::string> playingPath_;
  bool seeking_ = false;
  bool running_ = false;
  std::string connectName_;
  QPointer<QWidget> dmsView_;
  QPointer<ZQLabel> titleView_;
  QPointer<ZQImageView> imageView_;
  QPointer<ZQLabel> connectMessage_;
  QPointer<ZQButton> backButton_;
  ZQPlayerToolItemRef toolItem_;

  // The timers run on one serial queue; every arming and cancel moves the generation on, and a
  // tick only acts and re-arms while its own generation is current.
  std::shared_ptr<zq::platform::DispatchQueue> timerQueue_;
  mutable std::mutex timerMutex_;
  uint64_t timerGeneration_ = 0;
  bool timerArmed_ = false;
};
