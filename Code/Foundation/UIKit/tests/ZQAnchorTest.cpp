// The anchor helper: rectangles from edges, centres and sizes, and the bottom-edge conversion.
#include <gtest/gtest.h>

#include "Platform/Geometry/ZQAnchor.h"

using namespace zq::geometry;

struct AnchorCase {
  const char* name;
  Anchors anchors;
  QRectF expected;
};

TEST(ZQAnchor, ResolvesAgainstContainer) {
  const QRectF container(10, 20, 300, 200);
  const AnchorCase cases[] = {
      {"left+top+size", Anchors().left(30).top(5).size(QSizeF(100, 40)), QRectF(40, 25, 100, 40)},
      {"right+bottom+size", Anchors().right(30).bottom(20).size(QSizeF(100, 40)), QRectF(180, 160, 100, 40)},
      {"centred", Anchors().center().size(QSizeF(100, 50)), QRectF(110, 95, 100, 50)},
      {"both edges", Anchors().left(10).right(20).top(0).bottom(0), QRectF(20, 20, 270, 200)},
      {"centre with left edge", Anchors().centerX().left(10).top(0).height(1), QRectF(20, 20, 280, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.anchors.resolve(container), c.expected) << c.name;
}

TEST(ZQAnchor, BottomEdgeConversionAndPixelAlignment) {
  EXPECT_EQ(fromBottomEdge(QRectF(0, 2, 10, 6), 20), QRectF(0, 12, 10, 6));
  EXPECT_EQ(pointFromBottomEdge(QPointF(3, 5), 20), QPointF(3, 15));
  // Adjacent rectangles stay adjacent after rounding.
  const QRect a = pixelAligned(QRectF(0, 0, 100.0 / 3, 10));
  const QRect b = pixelAligned(QRectF(100.0 / 3, 0, 100.0 / 3, 10));
  EXPECT_EQ(a.right() + 1, b.left());
}
