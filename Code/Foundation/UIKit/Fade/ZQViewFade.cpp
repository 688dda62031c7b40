// Opacity animations of views.
#include "Foundation/UIKit/Fade/ZQViewFade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace ZQViewFade {

namespace {

constexpr int kFadeMs = 250;
// Marks the animation's hidden-flag step, so that setHiddenAnimated can tell where a view goes.
constexpr const char* kHidingProperty = "zqFadeHiding";

QGraphicsOpacityEffect* effectOf(QWidget* view, double initial) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(initial);
    view->setGraphicsEffect(effect);
  }
  return effect;
}

QPropertyAnimation* runningAnimation(const QWidget* view) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
  if (!effect) return nullptr;
  for (auto* running : effect->findChildren<QPropertyAnimation*>()) {
    if (running->state() == QAbstractAnimation::Running) return running;
  }
  return nullptr;
}

void stopAnimations(QGraphicsOpacityEffect* effect) {
  // A fade begun earlier is replaced, so only the last request lands.
  for (auto* running : effect->findChildren<QPropertyAnimation*>()) {
    running->stop();
    running->deleteLater();
  }
}

}  // namespace

void fade(QWidget* view, bool hidden) {
  if (!view) return;
  auto* effect = effectOf(view, view->isHidden() ? 0.0 : 1.0);
  stopAnimations(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", effect);
  animation->setDuration(kFadeMs);
  animation->setStartValue(effect->opacity());
  animation->setEndValue(hidden ? 0.0 : 1.0);
  animation->setEasingCurve(hidden ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
  animation->setProperty(kHidingProperty, hidden);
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
  if (auto* running = runningAnimation(view); running && running->property(kHidingProperty).isValid()) {
    if (running->property(kHidingProperty).toBool() == hidden) return;
  } else {
    // A child not yet shown counts as shown: it appears with its parent unless hidden on purpose.
    const bool explicitlyHidden = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (explicitlyHidden == hidden && (hidden || targetAlpha(view) == 1.0)) return;
  }
  fade(view, hidden);
}

void setHidden(QWidget* view, bool hidden) {
  if (!view) return;
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect())) {
    stopAnimations(effect);
    effect->setOpacity(1.0);
  }
  view->setHidden(hidden);
}

void setAlpha(QWidget* view, double value, int durationMs) {
  if (!view) return;
  auto* effect = effectOf(view, 1.0);
  stopAnimations(effect);
  // At alpha 0 the view shows nothing: a change of its controls (a progress tick) then repaints
  // nothing, instead of recomposing the whole window for an invisible layer. It still takes events.
  if (value > 0) view->setUpdatesEnabled(true);
  if (durationMs <= 0) {
    effect->setOpacity(value);
    if (value <= 0) view->setUpdatesEnabled(false);
    return;
  }
  auto* animation = new QPropertyAnimation(effect, "opacity", effect);
  animation->setDuration(durationMs);
  animation->setStartValue(effect->opacity());
  animation->setEndValue(value);
  animation->setEasingCurve(value < effect->opacity() ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
  QPointer<QWidget> target = view;
  QObject::connect(animation, &QPropertyAnimation::finished, animation, [target, value, animation] {
    if (target && value <= 0) target->setUpdatesEnabled(false);
    animation->deleteLater();
  });
  animation->start();
}

double alpha(const QWidget* view) {
  if (!view) return 1.0;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

double targetAlpha(const QWidget* view) {
  if (!view) return 1.0;
  if (auto* running = runningAnimation(view)) return running->endValue().toDouble();
  return alpha(view);
}

}  // namespace ZQViewFade
