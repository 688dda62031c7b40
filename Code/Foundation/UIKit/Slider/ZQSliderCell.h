#pragma once
// The drawing of the flat horizontal slider: a thin rounded bar, a coloured part from the left
// end to the value, and a round knob with an optional ring. The knob sits at the end of the
// coloured part, so the thumbnail preview can read knobX after a draw.
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

class ZQSliderCell {
 public:
  // The defaults every caller starts from.
  ZQSliderCell();

  std::optional<QColor> activeColor;
  std::optional<QColor> backgroundColor;
  std::optional<double> barHeight;
  std::optional<double> barRadius;
  std::optional<QColor> knobColor;
  std::optional<QColor> hightLightKnobColor;
  std::optional<double> knobWidth;
  std::optional<double> knobHeight;
  std::optional<bool> withBorder;
  std::optional<QColor> knobBorderColor;
  std::optional<QColor> highlightKnobBorderColor;
  std::optional<double> knobBorderWidth;
  std::optional<QRectF> activeRect;
  double knobX = 0;

  // The bar rectangle in a control of a size: 2 in from each end, centred vertically.
  QRectF barRect(const QSizeF& control) const;
  // The coloured part for a value: it never reaches under the knob.
  QRectF coloredRect(const QRectF& bar, double controlWidth, double value, double min, double max) const;
  QRectF knobRect(const QRectF& active) const;
  QRectF ringRect(const QRectF& knob) const;
  // Value under a horizontal position when the pointer holds the knob by its centre.
  double valueAt(double x, const QSizeF& control, double min, double max) const;

  void drawBar(QPainter& p, const QRectF& bar, double controlWidth, double value, double min, double max);
  void drawKnob(QPainter& p, bool pressed);
};
