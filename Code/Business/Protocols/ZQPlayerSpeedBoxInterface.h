#pragma once
// The speed box of one player window, under "ZQPlayerSpeedBoxInterface/<window id>". While its
// popover is open the wheel and vertical swipes change the speed, so the volume leaves them alone.
class ZQPlayerSpeedBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerSpeedBoxInterface";
  virtual ~ZQPlayerSpeedBoxInterface() = default;

  // Whether the speed popover exists and is on screen.
  virtual bool isPopoverShown() const = 0;
};
