#pragma once
// The time source of toasts: delayed work on the main thread and opacity fades. The default
// runs on the Qt main loop; tests hand in a clock they advance by hand.
#include <QEasingCurve>
#include <chrono>
#include <functional>

class QGraphicsOpacityEffect;

class ZQToastClock {
 public:
  virtual ~ZQToastClock() = default;
  virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // Fades the effect's opacity to a value; completion runs when the fade has ended.
  virtual void fade(QGraphicsOpacityEffect* effect, double to, std::chrono::milliseconds duration,
                    QEasingCurve::Type curve, std::function<void()> completion) = 0;

  // The main-loop clock.
  static ZQToastClock& standard();
};
