// Press handling and drawing of the range slider. The drag follows the pointer through the
// press's implicit mouse grab, so no application-wide monitor outlives the control.
#include "Foundation/UIKit/RangeSlider/ZQRangeSlider.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace G = ZQRangeSliderGeometry;

ZQRangeSlider::ZQRangeSlider(QWidget* parent) : QWidget(parent), sliderColor_(ZQUIKitStyle::systemBlue()) {}

double ZQRangeSlider::start() const { return minValue + (maxValue - minValue) * selection_.start; }
double ZQRangeSlider::end() const { return minValue + (maxValue - minValue) * selection_.end; }
double ZQRangeSlider::length() const {
  double l = (maxValue - minValue) * (selection_.end - selection_.start);
  if (snapsToIntegers && inclusiveLengthForSnapTo) l += 1;
  return l;
}

QRectF ZQRangeSlider::startKnobFrame() const { return G::startKnobFrame(size(), barHeight, selection_.start); }
QRectF ZQRangeSlider::endKnobFrame() const { return G::endKnobFrame(size(), barHeight, selection_.end); }

QColor ZQRangeSlider::startKnobColor() const {
  return isStartChanged ? QColor(Qt::white) : ZQUIKitStyle::colorFromHex("#227DFF");
}
QColor ZQRangeSlider::endKnobColor() const {
  return isStartChanged ? ZQUIKitStyle::colorFromHex("#227DFF") : QColor(Qt::white);
}

void ZQRangeSlider::updateDraggedKnob(const QPointF& p) {
  if (!dragging_) return;
  const double f = G::fraction(p.x(), width(), snapsToIntegers, minValue, maxValue);
  const SelectionRange old = selection_;
  const SelectionRange now = G::moved(old, *dragging_, f);
  const bool startMoved = now.start != old.start;
  const bool endMoved = now.end != old.end;
  const bool lengthMoved = (now.end - now.start) != (old.end - old.start);
  selection_ = now;
  if (startMoved) {
    isStartChanged = true;
    emit startChanged();
  }
  if (endMoved) {
    isStartChanged = false;
    emit endChanged();
  }
  if (lengthMoved) emit lengthChanged();
  if ((startMoved || endMoved) && onControlChanged) onControlChanged(this, isStartChanged);
  update();
}

void ZQRangeSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  if (!enabled) return;
  isDown = true;
  const QPointF p = e->position();
  bool onBar = false;
  dragging_ = G::knobForPress(size(), barHeight, selection_, p, allowClicksOnBarToMoveSliders, &onBar);
  if (dragging_ && onBar) updateDraggedKnob(p);
  repaint();
}

void ZQRangeSlider::mouseMoveEvent(QMouseEvent* e) {
  if (enabled && isDown) updateDraggedKnob(e->position());
}

void ZQRangeSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_.reset();
  repaint();
  isDown = false;
}

void ZQRangeSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bar = G::barRect(size(), barHeight);
  const QRectF selected = G::selectedRect(size(), barHeight, selection_);
  const double radius = barHeight / 3;
  QPainterPath barPath, selectedPath, startOval, endOval;
  barPath.addRoundedRect(bar, radius, radius);
  selectedPath.addRoundedRect(selected, radius, radius);
  startOval.addEllipse(startKnobFrame());
  endOval.addEllipse(endKnobFrame());

  // The bar's gradient runs from its bottom (lighter) to its top.
  QLinearGradient barGradient(bar.bottomLeft(), bar.topLeft());
  barGradient.setColorAt(0, QColor::fromRgbF(0.85, 0.85, 0.85, 0.3));
  barGradient.setColorAt(1, QColor::fromRgbF(0.7, 0.7, 0.7, 0.3));
  p.fillPath(barPath, barGradient);
  const QColor stroke = ZQUIKitStyle::black(0.25);
  if (selected.width() > 0) {
    p.fillPath(selectedPath, sliderColor_);
    p.strokePath(selectedPath, QPen(sliderColor_, 1));
  }
  p.strokePath(barPath, QPen(stroke, 1));

  // Knob shadow: black 0.12, two points right and down, softened by a wider faint ring.
  for (const QPainterPath* oval : {&startOval, &endOval}) {
    const QPainterPath shadow = oval->translated(2, 2);
    p.fillPath(shadow, ZQUIKitStyle::black(0.12));
    p.strokePath(shadow, QPen(ZQUIKitStyle::black(0.06), 2));
  }
  p.fillPath(endOval, endKnobColor());
  p.strokePath(endOval, QPen(stroke, 1));
  p.fillPath(startOval, startKnobColor());
  p.strokePath(startOval, QPen(stroke, 1));
}
