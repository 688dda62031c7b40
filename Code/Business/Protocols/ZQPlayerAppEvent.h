#pragma once
// Sent by the player module under the global key "ZQPlayerAppEvent" when a second launch asks
// for the windows again and windows exist.
class ZQPlayerAppEvent {
 public:
  static constexpr const char* key = "ZQPlayerAppEvent";
  virtual ~ZQPlayerAppEvent() = default;
  virtual void windowDidReopen() {}
};
