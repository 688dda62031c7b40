#pragma once
// Notifications of one player window under "ZQPlayerWindowEvent/<window id>"; a listener
// overrides only what it wants to hear.
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

class ZQPlayerWindowEvent {
 public:
  static constexpr const char* key = "ZQPlayerWindowEvent";
  virtual ~ZQPlayerWindowEvent() = default;

  virtual void playerWindowWillResize(QWidget* window, const QSize& size) {}
  virtual void playerWindowSwitchMiniMode(bool isMiniMode) {}
  virtual void playerWindowStartCustomAnimationToEnterFullScreen(QWidget* window, QScreen* screen, double duration) {}
  virtual void playerWindowStartCustomAnimationToExitFullScreen(QWidget* window, const QRect& frame, double duration) {}
  virtual void playerWindowWillEnterFullScreen() {}
  virtual void playerWindowDidEnterFullScreen() {}
  virtual void playerWindowWillExitFullScreen() {}
  virtual void playerWindowDidExitFullScreen() {}
  virtual void playerWindowWillMiniaturize() {}
  virtual void playerWindowDidDeminiaturize() {}
  virtual void playerWindowDidBecomeKey() {}
  virtual void playerWindowDidResignKey() {}
  virtual void playerWindowWiilClose() {}
};
