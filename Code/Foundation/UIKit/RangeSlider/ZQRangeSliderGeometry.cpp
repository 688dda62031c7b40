// Knob frames, press choice and drag rules of the range slider.
#include "Foundation/UIKit/RangeSlider/ZQRangeSliderGeometry.h"

#include <algorithm>
#include <cmath>

#include "Platform/Geometry/ZQAnchor.h"

namespace ZQRangeSliderGeometry {
namespace {

double knobBarHeight(const QSizeF& bounds, double barHeight) {
  return barHeight != 0 ? barHeight : bounds.height() - 4;
}

// y and height of both knobs, measured from the bottom edge.
QRectF knobFrameFromBottom(const QSizeF& bounds, double barHeight, double x) {
  const double H = bounds.height();
  const double b = knobBarHeight(bounds, barHeight);
  return QRectF(x, std::floor(b / 2) + 0.5, std::floor(H - 4), std::floor(H - b));
}

}  // namespace

QRectF startKnobFrame(const QSizeF& bounds, double barHeight, double s) {
  const double W = bounds.width(), k = bounds.height() - 4;
  const double x = std::floor(std::min(W - k - 1, std::max(0.0, s * W - k / 2))) + 0.5;
  return zq::geometry::fromBottomEdge(knobFrameFromBottom(bounds, barHeight, x), bounds.height());
}

QRectF endKnobFrame(const QSizeF& bounds, double barHeight, double e) {
  const double W = bounds.width(), k = bounds.height() - 4;
  const double x = std::floor(std::max(0.0, std::min(W - k - 1, e * W - k / 2))) + 0.5;
  return zq::geometry::fromBottomEdge(knobFrameFromBottom(bounds, barHeight, x), bounds.height());
}

QRectF barRect(const QSizeF& bounds, double b) {
  const double W = bounds.width(), H = bounds.height();
  const QRectF up(0.5, std::floor((H - b) / 2) + 0.5, std::floor(W - 1), std::floor(b));
  return zq::geometry::fromBottomEdge(up, H);
}

QRectF selectedRect(const QSizeF& bounds, double b, const SelectionRange& s) {
  const double W = bounds.width(), H = bounds.height();
  const QRectF up(std::floor(s.start * (W - 1)) + 0.5, std::floor((H - b) / 2) + 0.5,
                  std::floor((s.end - s.start) * (W - 1)), std::floor(b));
  return zq::geometry::fromBottomEdge(up, H);
}

std::optional<DraggedSlider> knobForPress(const QSizeF& bounds, double barHeight, const SelectionRange& s,
                                          const QPointF& p, bool allowClicksOnBar, bool* onBar) {
  if (onBar) *onBar = false;
  const QRectF startFrame = startKnobFrame(bounds, barHeight, s.start);
  const QRectF endFrame = endKnobFrame(bounds, barHeight, s.end);
  if (startFrame.contains(p)) return DraggedSlider::start;
  if (endFrame.contains(p)) return DraggedSlider::end;
  if (!allowClicksOnBar) return std::nullopt;
  if (onBar) *onBar = true;
  const double toStart = std::abs(startFrame.center().x() - p.x());
  const double toEnd = std::abs(endFrame.center().x() - p.x());
  return toStart < toEnd ? DraggedSlider::start : DraggedSlider::end;
}

double fraction(double x, double width, bool snapsToIntegers, double minValue, double maxValue) {
  double f = width > 0 ? x / width : 0;
  if (f <= 0) f = 0;
  if (f >= 1) f = 1;
  const double d = maxValue - minValue;
  // Without a range there are no steps to snap to.
  if (snapsToIntegers && d != 0) f = std::round(f * d) / d;
  return f;
}

SelectionRange moved(const SelectionRange& old, DraggedSlider knob, double f) {
  if (knob == DraggedSlider::start) return {f, std::max(f, old.end)};
  return {std::min(f, old.start), f};
}

}  // namespace ZQRangeSliderGeometry
