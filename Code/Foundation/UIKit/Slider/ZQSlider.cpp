// Mouse tracking, press recording and painting of the flat slider.
#include "Foundation/UIKit/Slider/ZQSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ZQSlider::ZQSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::NoFocus);
  setTracking(true);
}

void ZQSlider::sendAction(QEvent::Type cause) {
  emit action(this);
  switch (cause) {
    case QEvent::MouseButtonPress:
      fixValue = doubleValue();
      break;
    case QEvent::MouseMove:
      hasDragged = true;
      break;
    case QEvent::MouseButtonRelease:
      fixValue.reset();
      hasDragged = false;
      break;
    default:
      break;
  }
}

void ZQSlider::moveTo(double x) {
  const double v = cell_.valueAt(x, size(), minimum(), maximum());
  setValue(static_cast<int>(std::lround(v)));
}

void ZQSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  tracking_ = true;
  setSliderDown(true);
  moveTo(e->position().x());
  update();
  sendAction(QEvent::MouseButtonPress);
}

void ZQSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) return;
  moveTo(e->position().x());
  sendAction(QEvent::MouseMove);
}

void ZQSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (!tracking_ || e->button() != Qt::LeftButton) return;
  tracking_ = false;
  moveTo(e->position().x());
  setSliderDown(false);
  update();
  sendAction(QEvent::MouseButtonRelease);
}

void ZQSlider::keyPressEvent(QKeyEvent* e) {
  const int before = value();
  QSlider::keyPressEvent(e);
  if (value() != before) sendAction(QEvent::KeyPress);
}

void ZQSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF bar = cell_.barRect(size());
  cell_.drawBar(p, bar, width(), doubleValue(), minimum(), maximum());
  cell_.drawKnob(p, isHighlighted());
}
