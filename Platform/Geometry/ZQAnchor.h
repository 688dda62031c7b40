#pragma once
// Explicit geometry in place of layout constraints: a rectangle is resolved from anchors
// (edges, centres, sizes, insets) against its container. Pure functions, no widgets.
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace zq::geometry {

// One axis of a rectangle: any two of leading inset, trailing inset, centre offset and length.
// Insets are measured inwards from the container's edges; the centre offset from its middle.
struct AxisAnchors {
  std::optional<double> lead;
  std::optional<double> trail;
  std::optional<double> center;
  std::optional<double> length;
};

// Start and length of an axis inside a container span [origin, origin + extent].
// Missing anchors fall back to: length 0, centred when no edge is given.
struct AxisSpan {
  double start = 0;
  double length = 0;
};
AxisSpan resolveAxis(const AxisAnchors& a, double origin, double extent);

// Builder of a rectangle in top-left coordinates (Qt's origin).
class Anchors {
 public:
  Anchors& left(double inset) { h_.lead = inset; return *this; }
  Anchors& right(double inset) { h_.trail = inset; return *this; }
  Anchors& centerX(double offset = 0) { h_.center = offset; return *this; }
  Anchors& width(double w) { h_.length = w; return *this; }
  Anchors& top(double inset) { v_.lead = inset; return *this; }
  Anchors& bottom(double inset) { v_.trail = inset; return *this; }
  Anchors& centerY(double offset = 0) { v_.center = offset; return *this; }
  Anchors& height(double h) { v_.length = h; return *this; }
  Anchors& size(const QSizeF& s) { return width(s.width()).height(s.height()); }
  Anchors& center() { return centerX().centerY(); }

  QRectF resolve(const QRectF& container) const;

 private:
  AxisAnchors h_;
  AxisAnchors v_;
};

// A rectangle written with its y measured upwards from the bottom edge of a container of the
// given height, expressed in top-left coordinates. The one place where such rules are converted.
QRectF fromBottomEdge(const QRectF& bottomUp, double containerHeight);
QPointF pointFromBottomEdge(const QPointF& bottomUp, double containerHeight);

// The rectangle directly below / above / beside another one, with a gap.
QRectF below(const QRectF& anchor, const QSizeF& size, double gap, double x);

// Integer widget geometry covering the same pixels: each edge rounded on its own, so that
// adjacent rectangles stay adjacent.
QRect pixelAligned(const QRectF& r);

}  // namespace zq::geometry
