#pragma once
// The range slider's geometry and knob rules as pure functions. The knob rules are written
// from the bottom edge; the frames returned here are already in top-left coordinates.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

struct SelectionRange {
  double start = 0;
  double end = 1;
  bool operator==(const SelectionRange&) const = default;
};

enum class DraggedSlider { start, end };

namespace ZQRangeSliderGeometry {

QRectF startKnobFrame(const QSizeF& bounds, double barHeight, double start);
QRectF endKnobFrame(const QSizeF& bounds, double barHeight, double end);
QRectF barRect(const QSizeF& bounds, double barHeight);
QRectF selectedRect(const QSizeF& bounds, double barHeight, const SelectionRange& s);

// Which knob a press at p moves; none when the press misses both and bar clicks are off.
std::optional<DraggedSlider> knobForPress(const QSizeF& bounds, double barHeight, const SelectionRange& s,
                                          const QPointF& p, bool allowClicksOnBar, bool* onBar = nullptr);

// The pointer's fraction of the bar, clamped to 0..1 and snapped to whole steps when asked.
double fraction(double x, double width, bool snapsToIntegers, double minValue, double maxValue);

// The selection after moving one knob to a fraction; a knob pushed past the other takes it along.
SelectionRange moved(const SelectionRange& old, DraggedSlider knob, double f);

}  // namespace ZQRangeSliderGeometry
