#pragma once
// Close, become-key and resign-key moments of the application's windows. Listeners register
// under "ZQWindowControllerEvent" (every window) or "ZQWindowControllerEvent/<window hash>" (one
// window; see ZQWindowController::windowHash). A listener overrides only what it wants to hear.
class QWidget;

class ZQWindowControllerEvent {
 public:
  static constexpr const char* key = "ZQWindowControllerEvent";
  virtual ~ZQWindowControllerEvent() = default;
  virtual void windowWillClose(QWidget* window) {}
  virtual void windowDidBecomeKey(QWidget* window) {}
  virtual void windowDidResignKey(QWidget* window) {}
};
