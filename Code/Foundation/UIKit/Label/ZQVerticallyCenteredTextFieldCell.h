#pragma once
// The rule of a text cell that centres its text vertically in its title rectangle.
#include <QRectF>

class ZQVerticallyCenteredTextFieldCell {
 public:
  // The title rectangle for a text that needs textHeight inside the platform's rectangle;
  // a text taller than the rectangle is shifted upwards.
  static QRectF titleRectForBounds(const QRectF& platformTitleRect, qreal textHeight) {
    return QRectF(platformTitleRect.x(), platformTitleRect.y() + (platformTitleRect.height() - textHeight) * 0.5,
                  platformTitleRect.width(), textHeight);
  }
};
