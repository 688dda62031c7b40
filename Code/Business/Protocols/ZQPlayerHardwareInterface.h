#pragma once
// The input hub box of one player window, under "ZQPlayerHardwareInterface/<window id>": the
// window controller hands it every mouse and scroll event of the window.
class QEvent;
class QMouseEvent;
class QWheelEvent;

class ZQPlayerHardwareInterface {
 public:
  static constexpr const char* key = "ZQPlayerHardwareInterface";
  virtual ~ZQPlayerHardwareInterface() = default;

  virtual void leftMouseDown(QMouseEvent& event) = 0;
  virtual void leftMouseUp(QMouseEvent& event) = 0;
  virtual void rightMouseDown(QMouseEvent& event) = 0;
  virtual void rightMouseUp(QMouseEvent& event) = 0;
  // Enter and Leave events of the window (a Qt enter event carries the position, a leave none).
  virtual void mouseEntered(QEvent& event) = 0;
  virtual void mouseExited(QEvent& event) = 0;
  virtual void mouseMoved(QMouseEvent& event) = 0;
  virtual void mouseDragged(QMouseEvent& event) = 0;
  virtual void scrollWheel(QWheelEvent& event) = 0;
};
