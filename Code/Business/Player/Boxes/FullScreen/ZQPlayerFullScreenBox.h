#pragma once
// Full screen and the window's size for one player window: the full-screen button, the keys
// (Esc, Cmd+Return, Cmd+= and Cmd+-), double click and pinch, the snapshot that covers the
// video while the window switches, fitting the window to the video, the size limits of
// scaling, and pausing or resuming when the window switches, is minimised or loses focus.
// The switch never waits on the snapshot for long: without an answer it goes ahead without.
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QSizeF>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Player/Boxes/FullScreen/ZQPlayerFullScreenRules.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"

class ZQControlBarButton;
class ZQImageView;
class ZQPlayerMagnificationRecognizer;

class ZQPlayerFullScreenBox : public ZQPlayerBaseBox,
                              public ZQPlayerControlViewBoxEvent,
                              public ZQPlayerHardwareEvent,
                              public ZQPlayerWindowEvent,
                              public ZQPlayerEngineBoxEvent {
 public:
  enum class ScaleDirection { grow, shrink, none };
  static constexpr int kButtonPriority = 0;
  // How long a switch waits for the engine's picture before it goes ahead without one.
  static constexpr int kSnapshotWaitMs = 400;
  static constexpr double kKeyScaleIntervalMs = 500;
  static constexpr double kPinchScaleIntervalMs = 1000;

  const std::string kPrefKeyAutoPlayPauseWhenToNormal = "autoPlayPauseWhenToNormal";
  const std::string kPrefKeyAutoPlayPauseWhenToWindowFocuse = "autoPlayPauseWhenToWindowFocuse";

  ZQPlayerFullScreenBox();
  ~ZQPlayerFullScreenBox() override;
  std::string className() const override { return "ZQPlayerFullScreenBox"; }

  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxLoadView() override;
  void boxDidAppear() override;

  // ZQPlayerControlViewBoxEvent
  void onControlViewDidLoad() override;
  // ZQPlayerHardwareEvent
  void leftMouseDownWith(QMouseEvent& event) override;
  void leftMouseUpWith(QMouseEvent& event) override;
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  // ZQPlayerWindowEvent
  void playerWindowWillEnterFullScreen() override;
  void playerWindowDidEnterFullScreen() override;
  void playerWindowWillExitFullScreen() override;
  void playerWindowDidExitFullScreen() override;
  void playerWindowWillResize(QWidget* window, const QSize& size) override;
  void playerWindowStartCustomAnimationToEnterFullScreen(QWidget* window, QScreen* screen, double duration) override;
  void playerWindowStartCustomAnimationToExitFullScreen(QWidget* window, const QRect& frame, double duration) override;
  void playerWindowWillMiniaturize() override;
  void playerWindowDidDeminiaturize() override;
  void playerWindowDidResignKey() override;
  void playerWindowDidBecomeKey() override;
  // ZQPlayerEngineBoxEvent
  void onPlayerSourceWillChanged() override;
  void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) override;

  // Switches through the window after a snapshot of the picture (or without one, see above).
  void toggleFullScreen();
  void exitFullScreenIfNeeded();
  void enterFullScreenIfNeeded();
  // Whether the keys were used.
  bool handleKeys(const KeyCodes& keyCodes);
  void handleMagnify(ZQPlayerMagnificationRecognizer& recognizer);
  void showSnapshot(double duration);
  void openMediaToFullScreenIfNeeded();
  void autoPause(const std::string& key, bool& flag);
  void autoResume(const std::string& key, bool& flag);
  void learnAspect(const QSizeF& size);
  void updateSizeLimits(std::optional<QSizeF> videoSize);
  // Height of what the window holds above the video (its menu bar), in window coordinates.
  double chromeHeight();
  std::optional<QRectF> scaledWindowFrame(double step);
  void applyWindowFrame(const QRectF& frame, ScaleDirection direction, double minimumInterval);
  void adaptWindowToVideo(const Corvex::CXVideoHeader& header);
  void suspendMagnification();

  // The clock of fullScreenSwitchTime, in ms; tests set their own.
  void setClock(std::function<double()> nowMs) { clock_ = std::move(nowMs); }
  // Where the snapshot is written and read.
  static std::string snapshotPath();
  // Whether a press at this global point hit the video area (not a control or a panel).
  bool isVideoArea(const QPoint& globalPosition) const;

  bool isFullScreen() const { return isFullScreen_; }
  bool shouldEnterFullScreenWhenFirstPlay() const { return shouldEnterFullScreenWhenFirstPlay_; }
  bool isPausedDueToMiniaturization() const { return isPausedDueToMiniaturization_; }
  bool isPausedDueToInactive() const { return isPausedDueToInactive_; }
  double nonFullScreenAspect() const { return nonFullScreenAspect_; }
  std::optional<QSizeF> currentMinSize() const { return currentMinSize_; }
  std::optional<QSizeF> currentMaxSize() const { return currentMaxSize_; }
  double fullScreenSwitchTime() const { return fullScreenSwitchTime_; }
  ZQControlBarButton* fullScreenButton();
  ZQImageView* snapshotImageView();
  ZQPlayerMagnificationRecognizer* magnificationGestureRecognizer();

  const double windowAdjustDelta = 0.02;

 private:
  QWidget* window() const;
  // Sends the window its switch: through the window controller, or straight to the widget.
  void switchWindow();
  void restoreAlwaysOnTop();
  double now() const;
  void updateButtonImage();

  bool isFullScreen_ = false;
  bool shouldEnterFullScreenWhenFirstPlay_ = true;
  bool isPausedDueToMiniaturization_ = false;
  bool isPausedDueToInactive_ = false;
  double lastMagnification_ = 0;
  double fullScreenSwitchTime_ = 0;
  double nonFullScreenAspect_ = 16.0 / 9.0;
  std::optional<QSizeF> currentMinSize_;
  std::optional<QSizeF> currentMaxSize_;
  QPointer<ZQControlBarButton> fullScreenButton_;
  QPointer<ZQImageView> snapshotImageView_;
  QPointer<ZQPlayerMagnificationRecognizer> magnificationGestureRecognizer_;
  // A double click's second press hit the video; its release switches.
  bool doubleClickPending_ = false;
  // A switch is waiting for the engine's picture.
  bool switchPending_ = false;
  // Stay-on-top as it was before the switch turned it off, given back once the switch is done.
  std::optional<bool> alwaysOnTopBeforeSwitch_;
  std::function<double()> clock_;
};
