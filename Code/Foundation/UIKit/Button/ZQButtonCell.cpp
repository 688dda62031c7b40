// Background and title drawing of the styled button.
#include "Foundation/UIKit/Button/ZQButtonCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

QColor ZQButtonCell::backgroundColor(bool highlighted) const {
  const auto& c = highlighted ? highlightedBackgroundColor : normalBackgroundColor;
  return c.value_or(QColor(Qt::transparent));
}

QColor ZQButtonCell::textColor(bool highlighted) {
  if (!normalTextColor) normalTextColor = QColor(Qt::white);
  if (!highlightedTextColor) highlightedTextColor = normalTextColor;
  return highlighted ? *highlightedTextColor : *normalTextColor;
}

qreal ZQButtonCell::titleY(const QRectF& frame, qreal titleHeight) { return (frame.height() - titleHeight) * 0.5 - 0.5; }

void ZQButtonCell::draw(QPainter& painter, const QRectF& frame, bool highlighted) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath bg;
  bg.addRoundedRect(frame, cornerRadius, cornerRadius);
  painter.fillPath(bg, backgroundColor(highlighted));

  const QFont f = font.value_or(ZQUIKitStyle::systemFont(13));
  const qreal titleHeight = QFontMetricsF(f).height();
  const qreal y = titleY(frame, titleHeight);
  painter.setFont(f);
  painter.setPen(textColor(highlighted));
  painter.drawText(QRectF(frame.x(), y, frame.width(), frame.height()),
                   int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop) | Qt::TextSingleLine,
                   QFontMetricsF(f).elidedText(title, Qt::ElideRight, frame.width()));
  painter.restore();
}
