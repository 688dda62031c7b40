#pragma once
// Notifications of the engine box under "ZQPlayerEngineBoxEvent/<window id>"; a listener
// overrides only what it wants to hear.
class ZQPlayerEngineBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerEngineBoxEvent";
  virtual ~ZQPlayerEngineBoxEvent() = default;

  // A new medium replaced the one before.
  virtual void onPlayerSourceDidChanged() {}
};
