// Opacity animations for the control bar's views.
#include "Business/Player/Boxes/ControlBar/ZQControlBarFade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace ZQControlBarFade {

void fade(QWidget* view, bool hidden) {
  if (!view) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(view->isHidden() ? 0.0 : 1.0);
    view->setGraphicsEffect(effect);
  }
  // A fade begun earlier is replaced by this one, so only the last request lands.
  for (auto* running : effect->findChildren<QPropertyAnimation*>()) {
    running->stop();
    running->deleteLater();
  }
  auto* animation = new QPropertyAnimation(effect, "opacity", effect);
  animation->setDuration(250);
  animation->setStartValue(effect->opacity());
  animation->setEndValue(hidden ? 0.0 : 1.0);
  animation->setEasingCurve(hidden ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
  QPointer<QWidget> target = view;
  if (!hidden) view->setVisible(true);  // drawn while it fades in; the flag is settled at the end
  QObject::connect(animation, &QPropertyAnimation::finished, effect, [target, hidden, animation] {
    if (target) target->setVisible(!hidden);
    animation->deleteLater();
  });
  animation->start();
}

void setHiddenAnimated(QWidget* view, bool hidden) {
  if (!view) return;
  fade(view, hidden);
}

void setHidden(QWidget* view, bool hidden) {
  if (!view) return;
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect())) {
    for (auto* running : effect->findChildren<QPropertyAnimation*>()) {
      running->stop();
      running->deleteLater();
    }
    effect->setOpacity(1.0);
  }
  view->setHidden(hidden);
}

}  // namespace ZQControlBarFade
