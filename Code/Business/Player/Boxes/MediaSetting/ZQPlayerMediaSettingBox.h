#pragma once
// The media-settings box of one player window: the settings button on the control bar (shown
// while a video plays outside mini mode and casting), the tabs other boxes hand it, and the
// panel that shows them in the right-side area.
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingContainerView.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerMediaSettingBoxInterface.h"

class QWidget;
#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"

class ZQPlayerMediaSettingBox : public ZQPlayerBaseBox,
                                public ZQPlayerMediaSettingBoxInterface,
                                public ZQPlayerControlViewBoxEvent,
                                public ZQPlayerEngineBoxEvent,
                                public ZQPlayerWindowEvent,
                                public ZQPlayerMediaSettingContainerViewDelegate {
 public:
  static constexpr int kButtonPriority = 3;

  ZQPlayerMediaSettingBox();
  ~ZQPlayerMediaSettingBox() override;
  std::string className() const override { return "ZQPlayerMediaSettingBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;

  // ZQPlayerMediaSettingBoxInterface
  void addItem(const std::optional<std::string>& name, QWidget* view, int priority) override;
  double panelWidth() const override;
  // The width rule on the widest title: at least 300.
  static double panelWidthForTitleWidth(double widest);

  // ZQPlayerControlViewBoxEvent: a new settings button goes on the rebuilt bar.
  void onControlViewDidLoad() override;
  // ZQPlayerEngineBoxEvent
  void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;
  // ZQPlayerMediaSettingContainerViewDelegate
  std::shared_ptr<ZQPlayerBoxManager> mediaSettingBoxManager() const override { return boxManager(); }

  // Slides the panel in; never hides it.
  void settingsButtonActionWithSender(QWidget* sender);
  void updateSettingsButton(bool animated);

  ZQPlayerMediaSettingContainerView* view() const { return view_; }
  const std::vector<ZQPlayerMediaSettingItem>& itemList() const { return itemList_; }
  ZQControlBarButton* settingsButton() const { return settingsButton_; }
  bool isEnable() const { return isEnable_; }
  bool isMiniMode() const { return isMiniMode_; }

 private:
  // itemList sorted by priority (stable) into the panel, the row rebuilt and the first tab shown.
  void reloadPanel();

  QPointer<ZQPlayerMediaSettingContainerView> view_;
  std::vector<ZQPlayerMediaSettingItem> itemList_;
  QPointer<ZQControlBarButton> settingsButton_;
  bool isEnable_ = false;
  bool isMiniMode_ = false;
};
