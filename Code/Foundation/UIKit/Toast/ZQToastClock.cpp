// The main-loop toast clock: single-shot timers and property animations.
#include "Foundation/UIKit/Toast/ZQToastClock.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
class MainLoopClock : public ZQToastClock {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> work) override {
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
  }
  void fade(QGraphicsOpacityEffect* effect, double to, std::chrono::milliseconds duration,
            QEasingCurve::Type curve, std::function<void()> completion) override {
    auto* anim = new QPropertyAnimation(effect, "opacity", effect);
    anim->setDuration(static_cast<int>(duration.count()));
    anim->setEndValue(to);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QPropertyAnimation::finished, effect, [c = std::move(completion)] {
      if (c) c();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  }
};
}  // namespace

ZQToastClock& ZQToastClock::standard() {
  static MainLoopClock clock;
  return clock;
}
