#pragma once
// The drawing cell of a styled button: a rounded background and a vertically centred title,
// both in colours that follow the pressed state. It draws neither bezel nor image.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

class ZQButtonCell {
 public:
  std::optional<QColor> normalTextColor;
  std::optional<QColor> highlightedTextColor;
  std::optional<QColor> normalBackgroundColor;
  std::optional<QColor> highlightedBackgroundColor;
  double cornerRadius = 0;

  QString title;
  std::optional<QFont> font;
  Qt::Alignment alignment = Qt::AlignHCenter;

  QColor backgroundColor(bool highlighted) const;
  // Fills the missing text colours (white, then the normal one) as the first draw does.
  QColor textColor(bool highlighted);
  // Top of the title: (frame height - title height) x 0.5 - 0.5, not offset by the frame's y.
  static qreal titleY(const QRectF& frame, qreal titleHeight);

  void draw(QPainter& painter, const QRectF& frame, bool highlighted);
};
