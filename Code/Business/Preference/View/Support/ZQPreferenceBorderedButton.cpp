// The bordered button: the kit's drawing, then the frame over its edge.
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"

#include <QPainter>

void ZQPreferenceBorderedButton::setBorder(const QColor& color, double width, double cornerRadius) {
  borderColor_ = color;
  borderWidth_ = width;
  cornerRadius_ = cornerRadius;
  update();
}

void ZQPreferenceBorderedButton::paintEvent(QPaintEvent* event) {
  ZQButton::paintEvent(event);
  if (borderWidth_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A line of at least one device pixel, so half-point frames stay visible.
  const double width = std::max(borderWidth_, 1.0);
  painter.setPen(QPen(borderColor_, width));
  painter.setBrush(Qt::NoBrush);
  const double inset = width / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius_, cornerRadius_);
}
