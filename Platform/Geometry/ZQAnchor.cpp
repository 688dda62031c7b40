// Resolution of anchors into rectangles and the bottom-edge conversion.
#include "Platform/Geometry/ZQAnchor.h"

#include <cmath>

namespace zq::geometry {

AxisSpan resolveAxis(const AxisAnchors& a, double origin, double extent) {
  AxisSpan s;
  const double end = origin + extent;
  if (a.lead && a.trail) {
    s.start = origin + *a.lead;
    s.length = (end - *a.trail) - s.start;
    return s;
  }
  s.length = a.length.value_or(0);
  if (a.lead) {
    s.start = origin + *a.lead;
  } else if (a.trail) {
    s.start = end - *a.trail - s.length;
  } else {
    s.start = origin + (extent - s.length) / 2 + a.center.value_or(0);
  }
  // A centre together with an edge fixes the length.
  if (a.center && !a.length && (a.lead || a.trail)) {
    const double mid = origin + extent / 2 + *a.center;
    s.length = a.lead ? 2 * (mid - s.start) : 2 * ((end - *a.trail) - mid);
    if (a.trail) s.start = end - *a.trail - s.length;
  }
  return s;
}

QRectF Anchors::resolve(const QRectF& container) const {
  const AxisSpan x = resolveAxis(h_, container.x(), container.width());
  const AxisSpan y = resolveAxis(v_, container.y(), container.height());
  return QRectF(x.start, y.start, x.length, y.length);
}

QRectF fromBottomEdge(const QRectF& bottomUp, double containerHeight) {
  return QRectF(bottomUp.x(), containerHeight - bottomUp.y() - bottomUp.height(), bottomUp.width(),
                bottomUp.height());
}

QPointF pointFromBottomEdge(const QPointF& bottomUp, double containerHeight) {
  return QPointF(bottomUp.x(), containerHeight - bottomUp.y());
}

QRectF below(const QRectF& anchor, const QSizeF& size, double gap, double x) {
  return QRectF(x, anchor.bottom() + gap, size.width(), size.height());
}

QRect pixelAligned(const QRectF& r) {
  const int l = static_cast<int>(std::floor(r.left() + 0.5));
  const int t = static_cast<int>(std::floor(r.top() + 0.5));
  const int rr = static_cast<int>(std::floor(r.right() + 0.5));
  const int b = static_cast<int>(std::floor(r.bottom() + 0.5));
  return QRect(l, t, rr - l, b - t);
}

}  // namespace zq::geometry
