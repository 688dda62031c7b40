#pragma once
// Sent under "ZQPlayerControlViewBoxEvent/<window id>" each time the control bar was rebuilt:
// listeners hand their tool views back with addToolView during the call.
class ZQPlayerControlViewBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerControlViewBoxEvent";
  virtual ~ZQPlayerControlViewBoxEvent() = default;
  virtual void onControlViewDidLoad() {}
};
