#pragma once
// The control-bar box of one player window, under "ZQPlayerControlViewBoxInterface/<window id>".
class ZQPlayerControlViewBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerControlViewBoxInterface";
  virtual ~ZQPlayerControlViewBoxInterface() = default;

  // While true a single click on the video does not toggle pause (a side panel is open).
  virtual bool disablePauseBySingleClick() const = 0;
  virtual void setDisablePauseBySingleClick(bool disable) = 0;
};
