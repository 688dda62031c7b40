// The indicated colour well: indicator, separator and well laid out side by side in a frame.
#include "Foundation/UIKit/ColorWell/ZQIndicatedColorWell.h"

#include <QPainter>
#include <QPalette>

#include "Foundation/UIKit/ColorWell/ZQColorWell.h"

namespace {
const QColor kFrameColor(255, 255, 255, 77);  // white at alpha 0.3
}  // namespace

ZQIndicatedColorWell::ZQIndicatedColorWell(QWidget* parent)
    : QWidget(parent), indicateView_(new QWidget(this)), colorWell_(new ZQColorWell(this)), lineView_(new QWidget(this)) {
  lineView_->setAutoFillBackground(true);
  QPalette palette = lineView_->palette();
  palette.setColor(QPalette::Window, kFrameColor);
  lineView_->setPalette(palette);
}

QRect ZQIndicatedColorWell::indicateFrame(const QSize& size) { return QRect(0, 0, size.height(), size.height()); }

QRect ZQIndicatedColorWell::lineFrame(const QSize& size) { return QRect(size.height(), 1, 1, size.height() - 2); }

QRect ZQIndicatedColorWell::colorWellFrame(const QSize& size) {
  const int width = size.width() - size.height() - 2;
  return QRect(size.width() - 1 - width, 1, width, size.height() - 2);
}

void ZQIndicatedColorWell::resizeEvent(QResizeEvent*) {
  indicateView_->setGeometry(indicateFrame(size()));
  lineView_->setGeometry(lineFrame(size()));
  colorWell_->setGeometry(colorWellFrame(size()));
}

void ZQIndicatedColorWell::paintEvent(QPaintEvent*) {
  // The one-point border with a corner radius of one.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kFrameColor, 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
}
