#pragma once
// Input of one player window relayed by its input hub under "ZQPlayerHardwareEvent/<window id>";
// a listener overrides only what it wants to hear.
class QMouseEvent;

class ZQPlayerHardwareEvent {
 public:
  static constexpr const char* key = "ZQPlayerHardwareEvent";
  virtual ~ZQPlayerHardwareEvent() = default;

  virtual void leftMouseDownWith(QMouseEvent& event) {}
  virtual void leftMouseUpWith(QMouseEvent& event) {}
  // The pointer moved with the left button held.
  virtual void mouseDraggedWith(QMouseEvent& event) {}
};
