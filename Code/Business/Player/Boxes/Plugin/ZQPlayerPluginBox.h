#pragma once
// The plug-in button of one player window: on the control bar next to the tool button, hidden in
// mini mode; its popover lists the stored plug-ins and holds the controls up while it shows.
#include <memory>
#include <string>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"

class QObject;
class QWidget;

class ZQPlayerPluginBox : public ZQPlayerBaseBox, public ZQPlayerControlViewBoxEvent, public ZQPlayerWindowEvent {
 public:
  static constexpr int kButtonPriority = 2;

  ZQPlayerPluginBox();
  ~ZQPlayerPluginBox() override;
  std::string className() const override { return "ZQPlayerPluginBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxWillAppear() override;

  // ZQPlayerControlViewBoxEvent: the bar was rebuilt; a new button goes on it.
  void onControlViewDidLoad() override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;

  // The button's action: opens the popover, or closes the one shown.
  void pluginButtonActionWithSender(QWidget* sender);
  // The popover's life: the wake-up box's hold is taken while it shows.
  void popoverDidShow();
  void popoverDidClose();

  ZQControlBarButton* pluginButton() const { return pluginButton_; }
  ZQPopover* popover() const { return popover_; }
  bool isMiniMode() const { return isMiniMode_; }
  bool isHoldingWakeUp() const { return holdingWakeUp_; }

 private:
  void setWakeUpHold(bool hold);

  QPointer<ZQControlBarButton> pluginButton_;
  QPointer<ZQPopover> popover_;
  std::unique_ptr<QObject> popoverWatcher_;
  bool isMiniMode_ = false;
  bool holdingWakeUp_ = false;
};
