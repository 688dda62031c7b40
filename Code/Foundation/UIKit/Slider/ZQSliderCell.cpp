// Bar and knob geometry and drawing of the flat slider.
#include "Foundation/UIKit/Slider/ZQSliderCell.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQSliderCell::ZQSliderCell()
    : activeColor(ZQUIKitStyle::colorFromHex("#FF227DFE")),
      backgroundColor(ZQUIKitStyle::white(0.3)),
      barHeight(3),
      barRadius(1.5),
      knobColor(QColor(Qt::white)),
      hightLightKnobColor(ZQUIKitStyle::colorFromHex("#FFCECECE")),
      knobWidth(11),
      knobHeight(11),
      withBorder(true),
      knobBorderColor(ZQUIKitStyle::white(0.1)),
      highlightKnobBorderColor(ZQUIKitStyle::white(0.1)),
      knobBorderWidth(1) {}

QRectF ZQSliderCell::barRect(const QSizeF& control) const {
  const double h = barHeight.value_or(0);
  return QRectF(2, (control.height() - h) / 2, control.width() - 4, h);
}

QRectF ZQSliderCell::coloredRect(const QRectF& bar, double controlWidth, double value, double min, double max) const {
  const double fraction = max > min ? (value - min) / (max - min) : 0;
  const double width = (controlWidth - knobWidth.value_or(0) - 2 * bar.x()) * fraction;
  return QRectF(bar.x(), bar.y(), width, barHeight.value_or(0));
}

QRectF ZQSliderCell::knobRect(const QRectF& active) const {
  const double kw = knobWidth.value_or(0), kh = knobHeight.value_or(0);
  return QRectF(active.x() + active.width(), active.y() + (active.height() - kh) * 0.5, kw, kh);
}

QRectF ZQSliderCell::ringRect(const QRectF& knob) const {
  const double b = knobBorderWidth.value_or(0);
  return knob.adjusted(-b, -b, b, b);
}

double ZQSliderCell::valueAt(double x, const QSizeF& control, double min, double max) const {
  const QRectF bar = barRect(control);
  const double kw = knobWidth.value_or(0);
  const double travel = control.width() - kw - 2 * bar.x();
  if (travel <= 0) return min;
  const double f = std::clamp((x - bar.x() - kw / 2) / travel, 0.0, 1.0);
  return min + f * (max - min);
}

void ZQSliderCell::drawBar(QPainter& p, const QRectF& bar, double controlWidth, double value, double min, double max) {
  if (!barHeight || !barRadius || !backgroundColor || !activeColor) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath track;
  track.addRoundedRect(QRectF(bar.x(), bar.y(), bar.width(), *barHeight), *barRadius, *barRadius);
  p.fillPath(track, *backgroundColor);
  activeRect = coloredRect(bar, controlWidth, value, min, max);
  QPainterPath filled;
  filled.addRoundedRect(*activeRect, *barRadius, *barRadius);
  p.fillPath(filled, *activeColor);
  p.restore();
}

void ZQSliderCell::drawKnob(QPainter& p, bool pressed) {
  if (!activeRect || !knobWidth || !knobHeight || !knobColor || !hightLightKnobColor) return;
  const QRectF knob = knobRect(*activeRect);
  knobX = knob.x();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (withBorder.value_or(false) && knobBorderWidth && knobBorderColor && highlightKnobBorderColor) {
    const QRectF ring = ringRect(knob);
    QPainterPath path;
    path.addRoundedRect(ring, ring.width() / 2, ring.height() / 2);
    p.fillPath(path, pressed ? *highlightKnobBorderColor : *knobBorderColor);
  }
  QPainterPath path;
  path.addRoundedRect(knob, *knobWidth * 0.5, *knobHeight * 0.5);
  p.fillPath(path, pressed ? *hightLightKnobColor : *knobColor);
  p.restore();
}
