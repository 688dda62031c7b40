#pragma once
// The player window controller's role on the bus under "ZQPlayerWindowInterface/<window id>":
// window state and geometry for the boxes of that window.
#include <memory>

#include <QRect>

class QObject;
class QWidget;
class ZQPlayerUIManager;
class ZQViewController;

class ZQPlayerWindowInterface {
 public:
  static constexpr const char* key = "ZQPlayerWindowInterface";
  virtual ~ZQPlayerWindowInterface() = default;

  virtual bool alwaysOnTop() = 0;
  virtual void setAlwaysOnTop(bool onTop) = 0;
  virtual std::shared_ptr<ZQPlayerUIManager> UIManager() = 0;
  // True when this window is the application's active window (also when there is none at all).
  virtual bool isFirstResponder() = 0;
  // In full screen the windowed frame to return to; the zero rectangle when unknown.
  virtual QRect windowFrame() = 0;
  virtual void setWindowFrame(const QRect& frame) = 0;
  // Computed from the window: windowed and at most 825 wide or 380 high.
  virtual bool isMiniMode() = 0;
  virtual bool enableMovableByDragging() = 0;
  virtual void setEnableMovableByDragging(bool enable) = 0;
  virtual bool isFullScreen() = 0;
  // No Touch Bar exists here; the controller never supports one.
  virtual bool supportTouchBar() = 0;
  virtual std::shared_ptr<ZQViewController> getContentViewController() = 0;
  // Moves the window to the frame in one animation, announced as one resize to that size.
  virtual void updateWindowFrameAnimated(const QRect& frame) = 0;
  // Installs a Touch Bar while one is supported; with none here it does nothing.
  virtual void updateTouchBar(QObject* bar) { (void)bar; }
  // Enters full screen, or leaves it; the window events follow from the switch.
  virtual void toggleFullScreen() {}
  // Lets a gesture recogniser see the gestures of the window's content.
  virtual void addWindowGesture(QObject* recognizer) {}
};
