#pragma once
// The box that owns a player window's right-side panel: it makes the panel's manager, answers
// the panel's role on the bus, and turns window, playback, torrent and pointer news into panel
// operations.
#include <memory>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerBTBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"

class ZQPlayerRightSideContainerManager;

class ZQPlayerRightSideContainerBox : public ZQPlayerBaseBox,
                                      public ZQPlayerRightSideContainerBoxInterface,
                                      public ZQPlayerWindowEvent,
                                      public ZQPlayerHardwareEvent,
                                      public ZQPlayerEngineBoxEvent,
                                      public ZQPlayerBTBoxEvent {
 public:
  ZQPlayerRightSideContainerBox() = default;
  ~ZQPlayerRightSideContainerBox() override;
  std::string className() const override { return "ZQPlayerRightSideContainerBox"; }

  // Makes the manager, then registers the box's five roles under the window id.
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;
  void boxDidAppear() override;

  void registerContentView(ZQPlayerRightSideContentViewProtocol* view) override;
  void showContentView(ZQPlayerRightSideContentViewProtocol* view) override;
  void hideContentView(ZQPlayerRightSideContentViewProtocol* view) override;
  void hideCurrentContentView() override;

  void leftMouseDownWith(QMouseEvent& event) override;
  void mouseDraggedWith(QMouseEvent& event) override;
  void leftMouseUpWith(QMouseEvent& event) override;
  void playerWindowWillResize(QWidget* window, const QSize& size) override;
  void onPlayerSourceDidChanged() override;
  void onDownloadListChangeWithIsEmpty(bool isEmpty) override;

  // The download button shows only while the window's torrent box has tasks.
  void updateDownloadButton();

  const std::shared_ptr<ZQPlayerRightSideContainerManager>& containerManager() const { return containerManager_; }

 private:
  std::shared_ptr<ZQPlayerRightSideContainerManager> containerManager_;
};
