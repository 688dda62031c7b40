#pragma once
// The playback speed of one player window: a titled button on the control bar that shows the
// speed and opens the speed popover, the speed keys Command+Up and Command+Down, and steps by
// wheel or vertical swipe while the popover is open. A prepared medium starts at the stored
// default speed. The arithmetic lives in the popover's controller, which the box owns.
#include <QPointer>
#include <QString>
#include <memory>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedDelegate.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerSpeedBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"

class ZQPlayerSpeedViewController;

class ZQPlayerSpeedBox : public ZQPlayerBaseBox,
                         public ZQPlayerSpeedBoxInterface,
                         public ZQPlayerSpeedDelegate,
                         public ZQPlayerControlViewBoxEvent,
                         public ZQPlayerEngineBoxEvent,
                         public ZQPlayerHardwareEvent,
                         public ZQPlayerWindowEvent {
 public:
  static constexpr const char* kSpeedHideControlsKey = "speedHideControlsKey";
  static constexpr int kToolViewPriority = 4;
  static constexpr double kButtonWidth = 45;
  static constexpr double kButtonHeight = 18;
  static constexpr int kPopoverWidth = 90;
  static constexpr int kPopoverHeight = 200;

  ZQPlayerSpeedBox();
  ~ZQPlayerSpeedBox() override;
  std::string className() const override { return "ZQPlayerSpeedBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  ZQButton* speedBtn() const { return speedBtn_; }
  ZQPopover* popover() const { return popover_; }
  double addDeltaY() const { return addDeltaY_; }
  bool isMiniMode() const { return isMiniMode_; }
  const std::shared_ptr<ZQPlayerSpeedViewController>& controller() const { return controller_; }

  // ZQPlayerSpeedBoxInterface
  bool isPopoverShown() const override;

  // ZQPlayerSpeedDelegate
  void showSpeedTitle(const QString& title) override;
  void popoverVisibilityChanged(bool shown) override;

  // ZQPlayerControlViewBoxEvent
  void onControlViewDidLoad() override;
  // ZQPlayerEngineBoxEvent
  void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) override;
  void onPlayerSourceDidChanged() override;
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerHardwareEvent
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  void scrollWheelWith(QWheelEvent& event) override;
  void fingerMoveWith(QWheelEvent& event, long direction) override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;

  // The button's action.
  void clickSpeedBtnWithSender(ZQButton* sender);
  void togglePopover(ZQButton* sender);
  void updateSpeedButtonVisibility();
  void applyDefaultSpeed();

 private:
  void setupSpeedController();
  bool handleSpeedKey(const KeyCodes& keyCodes);
  void stepSpeedIfRunning(bool up);
  void handleSpeedScroll(QWheelEvent& event);
  void handleSpeedSwipe(QWheelEvent& event, long direction);
  bool isEngineRunning() const;
  bool isCasting() const;

  QPointer<ZQButton> speedBtn_;
  QPointer<ZQPopover> popover_;
  double addDeltaY_ = 0;
  bool isMiniMode_ = false;
  std::shared_ptr<ZQPlayerSpeedViewController> controller_;
};
