#pragma once
// What the speed popover's controller tells the speed box that owns it.
#include <QString>

class ZQPlayerSpeedDelegate {
 public:
  virtual ~ZQPlayerSpeedDelegate() = default;
  // The applied speed as the button shows it, such as "1.25x".
  virtual void showSpeedTitle(const QString& title) = 0;
  // The popover came on screen (true) or went away (false).
  virtual void popoverVisibilityChanged(bool shown) = 0;
};
