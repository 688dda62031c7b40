#pragma once
// The A-B loop of a player window. With the loop mode on (the tool menu's check item, one
// preference for all windows) the loop key sets the start A, then the end B, then clears both
// and ends the mode; while A and B are set, playback outside [A, B) goes back to A through the
// progress box. Two marks above the progress bar show where A and B were set.
#include <cstdint>
#include <optional>
#include <string>

#include <QPointer>
#include <QRect>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/ToolItem/ZQPlayerToolItem.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"

class ZQPlayerControlView;

class ZQPlayerLoopPlayBox : public ZQPlayerBaseBox,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerHardwareEvent,
                            public ZQPlayerControlViewBoxEvent,
                            public ZQPlayerProgressBoxEvent,
                            public ZQPlayerWindowEvent,
                            public ZQPlayerToolBoxEvent,
                            public ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* kDevideKey = "ZQPlayerBaseBoxDevideKey";
  static constexpr const char* kLoopBtnKey = "ZQPlayerBaseBoxLoopBtnKey";
  // The key left of 1.
  static constexpr std::uint16_t kLoopKeyCode = 50;
  static constexpr int64_t kToolItemPriority = 30;
  static constexpr int kMarkWidth = 18;
  static constexpr int kMarkHeight = 25;
  // The marks' bottom edge sits this far above the controls layer's bottom.
  static constexpr double kMarkBottomOffset = 62 - kMarkHeight * 0.5;

  ZQPlayerLoopPlayBox();
  ~ZQPlayerLoopPlayBox() override;
  std::string className() const override { return "ZQPlayerLoopPlayBox"; }

  // Base first, then the six roles, the mode reset to off for every window, the preference
  // observer and the two tool items.
  void init(const ZQPlayerBoxParameters& parameters) override;

  // --- State ---
  double margin = 10;
  int64_t playbackTime = 0;
  std::optional<int64_t> loopBeginTime;
  std::optional<int64_t> loopEndTime;
  // Where a mark sits as a share of the bar's usable width; -1 takes it from the knob at the
  // next placement.
  std::optional<double> loopBeginRatio;
  std::optional<double> loopEndRatio;
  bool isRunning = false;
  ZQImageView* loopBeginMark() const { return loopBeginMark_; }
  ZQImageView* loopEndMark() const { return loopEndMark_; }
  const ZQPlayerToolItemRef& divideItem() const { return divideItem_; }
  const ZQPlayerToolItemRef& loopItem() const { return loopItem_; }

  // --- Operations ---
  void addMarks();
  void placeBeginMark();
  void placeEndMark();
  void loopKeyPressed();
  // Jumps back to A when the last position lies outside [A, B).
  void checkLoopRange();
  // Clears A and B and writes the mode off (stop or end of the medium).
  void resetLoop();
  void loopModeDidChange(const zq::platform::DefaultsValue& value);
  void toggleLoopMode();

  // --- ZQPlayerEngineBoxEvent ---
  void onPlayerProgressChangedWithTime(int64_t ms) override;
  void onPlayerWillStopWithFail(bool fail) override;
  void onPlayerWillEnd() override;
  // --- ZQPlayerHardwareEvent ---
  bool virtualKeyDownSyncWithFlagKeyCode(const KeyCodes& keyCodes) override;
  // --- ZQPlayerControlViewBoxEvent ---
  void onControlViewDidLoad() override;
  // --- ZQPlayerProgressBoxEvent ---
  void onPlayerWillSeek(int64_t ms) override;
  // --- ZQPlayerWindowEvent ---
  void playerWindowWillResize(QWidget* window, const QSize& size) override;
  void playerWindowDidEnterFullScreen() override;
  void playerWindowDidExitFullScreen() override;
  // --- ZQPlayerToolBoxEvent ---
  void onToolItemClickWithItem(const ZQPlayerToolItemRef& item) override;
  // --- ZQPreferenceObserverProtocol ---
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  // Where a mark with a ratio goes in a controls layer of a size; the vertical place is fixed.
  static QRect markRect(double margin, double ratio, const QSize& host);

 private:
  void placeMark(const std::optional<int64_t>& time, std::optional<double>& ratio, ZQImageView* mark);
  // The progress knob's x at that time, in the bar's own coordinates.
  static double knobXForTime(ZQPlayerControlView& view, int64_t ms, double usable);
  void attachMark(QPointer<ZQImageView>& mark, QPointer<QWidget>& followed, const char* imageName, bool begin,
                  QWidget* host);
  void replaceMarks();
  void clearLoop();
  // Writes the shared mode off unless it is stored as off already.
  void switchLoopModeOff();
  void seekToLoopBegin();
  void addToolItems();

  QPointer<ZQImageView> loopBeginMark_;
  QPointer<ZQImageView> loopEndMark_;
  // The layer each mark follows; a rebuilt layer needs a follower of its own.
  QPointer<QWidget> beginHost_;
  QPointer<QWidget> endHost_;
  ZQPlayerToolItemRef divideItem_;
  ZQPlayerToolItemRef loopItem_;
};
