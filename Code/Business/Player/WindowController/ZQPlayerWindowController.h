#pragma once
// The window controller of every player window: gives the window its id (the scene coder's
// counter value), makes the window's layer stack, answers ZQPlayerWindowInterface for the boxes,
// turns the window's events into ZQPlayerWindowEvent, and hands every mouse and scroll event of
// the window to the input hub (ZQPlayerHardwareInterface).
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QPropertyAnimation>

#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class QEvent;
class ZQPlayerWindowEventRelay;

class ZQPlayerWindowController : public ZQWindowController, public ZQPlayerWindowInterface {
 public:
  static constexpr const char* kSceneIdentifier = "ZQPlayerWindowController";
  static constexpr int kMiniModeWidth = 825;
  static constexpr int kMiniModeHeight = 380;
  static constexpr const char* kBackgroundColor = "#ff222222";
  // The window manager switches full screen at once; the snapshot over the video fades out
  // over this time, the switch's own animation.
  static constexpr double kFullScreenAnimationSeconds = 0.3;
  // How long a window manager has to apply the full-screen state before the window does it.
  static constexpr int kFullScreenSettleMs = 150;

  ZQPlayerWindowController() = default;
  ~ZQPlayerWindowController() override;
  std::string className() const override { return "ZQPlayerWindowController"; }

  // Enters the scene that builds a player window (controller and content) once per process.
  static void registerScene();

  bool init(const ZQSceneCoder& coder) override;
  void windowDidLoad() override;
  void windowWillClose() override;

  // The window id: customId, which init(coder) always sets.
  std::string windowId() const { return identifier(); }

  // A window is small when its width is at most 825 or its height at most 380.
  static bool isSmall(const QSize& size);

  // ZQPlayerWindowInterface
  bool alwaysOnTop() override;
  void setAlwaysOnTop(bool onTop) override;
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return UIManager_; }
  bool isFirstResponder() override;
  QRect windowFrame() override;
  void setWindowFrame(const QRect& frame) override;
  bool isMiniMode() override;
  bool enableMovableByDragging() override { return enableMovableByDragging_; }
  void setEnableMovableByDragging(bool enable) override { enableMovableByDragging_ = enable; }
  bool isFullScreen() override { return isFullScreen_; }
  bool supportTouchBar() override { return false; }
  std::shared_ptr<ZQViewController> getContentViewController() override { return contentViewController(); }
  void updateWindowFrameAnimated(const QRect& frame) override;
  void updateTouchBar(QObject* bar) override;
  void toggleFullScreen() override;
  void addWindowGesture(QObject* recognizer) override;

  // Entry points of the relay that watches the window (public for it, not for boxes).
  void windowWillResize(const QSize& size);
  void windowStateChanged(Qt::WindowStates previous, Qt::WindowStates now);
  void windowActivationChanged(bool active);
  // A mouse, wheel, enter or leave event of the window; true when it went to the input hub.
  bool deliverInput(QEvent* event);
  void pressReachedWindow() { pressReachedWindow_ = true; }

 private:
  template <class F>
  void sendWindowEvent(F&& send);
  void switchMiniMode(bool mini);

  std::shared_ptr<ZQPlayerUIManager> UIManager_;
  bool isFullScreen_ = false;
  bool isMiniMode_ = false;
  bool enableMovableByDragging_ = true;
  // A left press that no control of the window took: dragging it moves the window.
  bool pressReachedWindow_ = false;
  // The window takes its screen's geometry on its way into full screen.
  bool growingToFullScreen_ = false;
  QPointer<QPropertyAnimation> frameAnimation_;  // while it runs its steps announce no resize
  QPointer<ZQPlayerWindowEventRelay> relay_;
};
