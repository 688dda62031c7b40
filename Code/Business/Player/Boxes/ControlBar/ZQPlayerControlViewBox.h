#pragma once
// The control bar of a player window: builds the bar in the controls layer and builds a new one
// after every stop, lays out the tool views other boxes hand in, keeps the bar in step with the
// engine, turns a single click on the video into pause or resume, and holds the HDR and frame-
// interpolation switches. It answers the bar's actions; every command goes through the facade.
#include <QPointer>
#include <QSizeF>
#include <optional>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlView.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewDelegate.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Foundation/Util/Timing/Debouncer.h"

// A tool view at the right end of the bar.
struct ZQPlayerControlToolViewWrapper {
  QPointer<QWidget> view;
  std::optional<int> priority;
  double width = 24;
  double height = 24;
};

class ZQPlayerControlViewBox : public ZQPlayerBaseBox,
                               public ZQPlayerControlViewBoxInterface,
                               public ZQPlayerControlViewDelegate,
                               public ZQPlayerEngineBoxEvent,
                               public ZQPlayerProgressBoxEvent,
                               public ZQPlayerWindowEvent,
                               public ZQPlayerHardwareEvent,
                               public ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* kEnableHDRKey = "enableHDRKey";
  static constexpr const char* kEnableFrameInterpolationKey = "enableFrameInterpolationKey";
  static constexpr double kBarHeight = 80;

  ZQPlayerControlViewBox();
  ~ZQPlayerControlViewBox() override;
  std::string className() const override { return "ZQPlayerControlViewBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;

  // ZQPlayerControlViewBoxInterface
  ZQPlayerControlView* controlView() override { return controlView_; }
  void addToolView(QWidget* view, std::optional<int> priority, QSizeF size = QSizeF(24, 24)) override;
  bool disablePauseBySingleClick() const override { return disablePauseBySingleClick_; }
  void setDisablePauseBySingleClick(bool disable) override { disablePauseBySingleClick_ = disable; }

  void reloadControlView();
  const std::vector<ZQPlayerControlToolViewWrapper>& toolViewList() const { return toolViewList_; }
  std::optional<bool> isPauseBeforeSeek() const { return isPauseBeforeSeek_; }
  bool isMiniMode() const { return isMiniMode_; }

  // ZQPlayerControlViewDelegate
  void playButtonClicked(bool pause) override;
  void stopButtonClicked() override;
  void volumeButtonClicked(bool isOn) override;
  void volumeBarChanged(int32_t value) override;
  void progressBarChanged(int64_t ms) override;
  void updateHDR(std::optional<bool> on) override;
  void updateFrameInterpolation(std::optional<bool> on) override;
  void forwardButtonClicked() override;
  void backwardButtonClicked() override;

  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerProgressChangedWithTime(int64_t ms) override;
  void onPlayerPauseChangedWithPause(bool pause) override;
  void onPlayerSourceDidChanged() override;
  void onPlayerDidStopWithFail(bool fail) override;
  void onPlayerHDRSupport() override;
  void onPlayStatusChangeWithPlay(bool play) override;
  void onVolumeChange() override;
  void onPlayerSpeedChangeWithSpeed(float speed) override;
  // ZQPlayerProgressBoxEvent
  void onPlayerWillSeek(int64_t ms) override;
  // ZQPlayerWindowEvent
  void playerWindowSwitchMiniMode(bool isMiniMode) override;
  // ZQPlayerHardwareEvent
  void leftMouseDownWith(QMouseEvent& event) override;
  void leftMouseUpWith(QMouseEvent& event) override;
  // ZQPreferenceObserverProtocol
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

 private:
  void layoutToolViews();
  void finishSeek();
  void refreshVolumeControls();
  void startFromPlaylist();

  QPointer<ZQPlayerControlView> controlView_;
  std::optional<bool> isPauseBeforeSeek_;
  bool isMiniMode_ = false;
  // Made and shown no medium's state since: a stop need not make it again.
  bool barIsAsBuilt_ = false;
  bool disablePauseBySingleClick_ = false;
  Debouncer pauseDebouncer_;
  std::vector<ZQPlayerControlToolViewWrapper> toolViewList_;
  // Qt reports the second press of a double click as its own event type; the release after it
  // is the one with a click count of 2.
  bool lastPressWasDouble_ = false;
};
