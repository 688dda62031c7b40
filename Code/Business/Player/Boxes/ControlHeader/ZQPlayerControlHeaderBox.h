#pragma once
// The header strip of a player window: keeps the stay-on-top button and the window's
// always-on-top state in line with "stayOnTopKey", playback and the user's own choice, the
// private-mode button in line with "enableInPrivateKey", and titles the window with the name of
// the medium being opened.
#include <optional>
#include <string>

#include <QPointer>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderView.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

class ZQPlayerControlHeaderBox : public ZQPlayerBaseBox,
                                 public ZQPlayerControlHeaderViewDelegate,
                                 public ZQPlayerEngineBoxEvent,
                                 public ZQPlayerWindowEvent,
                                 public ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* kStayOnTopKey = "stayOnTopKey";
  static constexpr const char* kEnableInPrivateKey = "enableInPrivateKey";
  static constexpr std::size_t kTitleBytes = 50;

  ZQPlayerControlHeaderBox();
  ~ZQPlayerControlHeaderBox() override;
  std::string className() const override { return "ZQPlayerControlHeaderBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxDidLoad() override;

  void setupHeaderView();
  void updateStayOnTop();
  void updatePrivateMode();
  void updateTitle();

  // The name cut after the first character that takes it past 50 UTF-8 bytes, then "...".
  static std::string shortenedTitle(const std::string& name);

  // ZQPlayerControlHeaderViewDelegate
  void headerViewDidChangePrivateMode(bool on) override;
  void headerViewDidChangeStayOnTop(bool on) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerSourceWillChanged() override;
  void onPlayerPrepared() override;
  void onPlayerPauseChangedWithPause(bool pause) override;
  void onPlayerDidStopWithFail(bool fail) override;
  // ZQPlayerWindowEvent
  void playerWindowDidEnterFullScreen() override;
  void playerWindowDidExitFullScreen() override;
  // ZQPreferenceObserverProtocol
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  ZQPlayerControlHeaderView* headerView() const { return headerView_; }
  bool isLoadFile() const { return isLoadFile_; }
  std::optional<bool> isUserSelectedStayOnTop() const { return isUserSelectedStayOnTop_; }

 private:
  QWidget* playerWindow() const;

  QPointer<ZQPlayerControlHeaderView> headerView_;
  bool isLoadFile_ = false;
  std::optional<bool> isUserSelectedStayOnTop_;
};
