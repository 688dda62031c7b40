#pragma once
// The context menu of a player window: other boxes put their entries in and take them out by
// ID; a right click on the video shows it (not while the playlist panel is open) and a stop
// closes it.
#include <memory>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerFloatingMenuBoxInterface.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Foundation/UIKit/Menu/ZQMenuController.h"

class ZQPlayerFloatingMenuBox : public ZQPlayerBaseBox,
                                public ZQPlayerFloatingMenuBoxInterface,
                                public ZQPlayerEngineBoxEvent,
                                public ZQPlayerHardwareEvent {
 public:
  static constexpr const char* kPlaylistMenuID = "playlist";

  ZQPlayerFloatingMenuBox();
  ~ZQPlayerFloatingMenuBox() override;
  std::string className() const override { return "ZQPlayerFloatingMenuBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerFloatingMenuBoxInterface
  void updatePlaylistMenu(bool show) override;
  void updateMenuItem(const ZQMenuItemInfo& info) override;
  void removeMenuItem(const std::string& ID) override;

  // ZQPlayerHardwareEvent
  void rightMouseUpWith(QMouseEvent& event) override;
  // ZQPlayerEngineBoxEvent
  void onPlayerDidStopWithFail(bool fail) override;

  ZQMenuController* contextMenuController() const { return contextMenuController_.get(); }

 private:
  std::unique_ptr<ZQMenuController> contextMenuController_;
};
