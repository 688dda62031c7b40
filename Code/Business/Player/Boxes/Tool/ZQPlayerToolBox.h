#pragma once
// The tool menu of one player window: the tool button on the control bar and the popover it
// opens, listing the tool items other boxes registered, one per key, by ascending priority.
// Clicks on items go back to every listener as ZQPlayerToolBoxEvent; the box acts on none.
#include <memory>
#include <vector>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/Tool/ZQPlayerToolViewDelegate.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"

class ZQControlBarButton;
class ZQPopover;
class ZQPlayerToolViewController;

class ZQPlayerToolBox : public ZQPlayerBaseBox,
                        public ZQPlayerToolBoxInterface,
                        public ZQPlayerControlViewBoxEvent,
                        public ZQPlayerEngineBoxEvent,
                        public ZQPlayerWindowEvent,
                        public ZQPlayerToolViewDelegate {
 public:
  static constexpr int kButtonPriority = 1;

  ZQPlayerToolBox();
  ~ZQPlayerToolBox() override;
  std::string className() const override { return "ZQPlayerToolBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxWillAppear() override;

  // ZQPlayerToolBoxInterface
  void addToolItem(const ZQPlayerToolItemRef& item) override;
  void removeToolItem(const std::string& key) override;
  // The list with a new item: refused when its key is listed (two absent keys match), else
  // appended and stably sorted by priority.
  static bool insertToolItem(std::vector<ZQPlayerToolItemRef>& types, const ZQPlayerToolItemRef& item);
  // The popover's content size for the displayed items: W x (R + 21).
  static QSize popoverContentSize(const std::vector<ZQPlayerToolItemRef>& displayed);

  // ZQPlayerControlViewBoxEvent: the bar was rebuilt; a new button goes on it.
  void onControlViewDidLoad() override;
  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;

  // ZQPlayerToolViewDelegate
  void onToolItemSelected(const ZQPlayerToolItemRef& item) override;
  std::optional<std::string> toolWindowId() const override;
  void toolPopoverDidClose() override;

  // The button's action: opens the popover, or closes the one shown.
  void toolButtonActionWithSender(QWidget* sender);

  const std::vector<ZQPlayerToolItemRef>& types() const { return types_; }
  bool isPlaying() const { return isPlaying_; }
  bool isMiniMode() const { return isMiniMode_; }
  ZQControlBarButton* toolButton() const { return toolButton_; }
  ZQPopover* popover() const { return popover_; }
  const std::shared_ptr<ZQPlayerToolViewController>& controller() const { return controller_; }

 private:
  void reloadController();

  std::vector<ZQPlayerToolItemRef> types_;
  QPointer<ZQControlBarButton> toolButton_;
  QPointer<ZQPopover> popover_;
  bool isPlaying_ = false;
  bool isMiniMode_ = false;
  std::shared_ptr<ZQPlayerToolViewController> controller_;
};
