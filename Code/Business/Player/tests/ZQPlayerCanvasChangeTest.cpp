// The rectangle of a new frame that the read-back canvas paints again: every pixel that differs from the
// frame before lies inside it, and nothing is painted when no pixel changed.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <vector>

#include "Business/Player/UIManager/ZQPlayerCanvasView.h"

namespace {

QImage frame(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(PlayerCanvasChange, TheChangedRectangleHoldsEveryChangedPixel) {
  struct Case {
    const char* what;
    std::vector<QPoint> changed;  // pixels of the 64 x 36 frame given another colour
    QRect expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, QRect()},
      {"one pixel in the middle", {{20, 10}}, QRect(20, 10, 1, 1)},
      {"the first and the last pixel", {{0, 0}, {63, 35}}, QRect(0, 0, 64, 36)},
      {"a pillar-boxed picture's corners", {{8, 0}, {55, 35}, {8, 35}}, QRect(8, 0, 48, 36)},
      {"the right edge of one row, the left edge of another", {{63, 4}, {0, 30}}, QRect(0, 4, 64, 27)},
      {"a later row reaching further left", {{40, 2}, {30, 3}, {10, 20}}, QRect(10, 2, 31, 19)},
  };
  for (const Case& c : cases) {
    const QImage before = frame(64, 36, qRgb(10, 20, 30));
    QImage after = before.copy();
    for (const QPoint& p : c.changed) after.setPixel(p, qRgb(200, 20, 30));
    EXPECT_EQ(ZQPlayerCanvasView::changedRect(before, after), c.expected) << c.what;
  }
  // Frames that cannot be compared are painted whole.
  EXPECT_EQ(ZQPlayerCanvasView::changedRect(QImage(), frame(64, 36, qRgb(1, 2, 3))), QRect(0, 0, 64, 36));
  EXPECT_EQ(ZQPlayerCanvasView::changedRect(frame(32, 18, qRgb(1, 2, 3)), frame(64, 36, qRgb(1, 2, 3))),
            QRect(0, 0, 64, 36));
}

}  // namespace
