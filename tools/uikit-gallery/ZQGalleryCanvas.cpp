// Row layout of the gallery canvas.
#include "ZQGalleryCanvas.h"

#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kMargin = 24;
constexpr int kGap = 28;
constexpr int kCaption = 18;
}  // namespace

ZQGalleryCanvas::ZQGalleryCanvas(int width) : width_(width), x_(kMargin), y_(kMargin) { resize(width, 100); }

void ZQGalleryCanvas::section(const QString& title) {
  if (rowHeight_ > 0) y_ += rowHeight_ + kGap;
  auto* heading = new QLabel(title, this);
  QFont f = heading->font();
  f.setPixelSize(15);
  f.setBold(true);
  heading->setFont(f);
  heading->setStyleSheet("color: #8FB8FF");
  heading->setGeometry(kMargin, y_, width_ - 2 * kMargin, 20);
  y_ += 28;
  x_ = kMargin;
  rowHeight_ = 0;
}

void ZQGalleryCanvas::place(const QString& caption, QWidget* control, QSize size) {
  QFont f = font();
  f.setPixelSize(11);
  const int column = std::max(size.width(), QFontMetrics(f).horizontalAdvance(caption) + 4);
  if (x_ + column > width_ - kMargin && x_ > kMargin) {
    y_ += rowHeight_ + kGap;
    x_ = kMargin;
    rowHeight_ = 0;
  }
  auto* label = new QLabel(caption, this);
  label->setFont(f);
  label->setStyleSheet("color: #A0A0A0");
  label->setGeometry(x_, y_, column, kCaption - 4);
  control->setParent(this);
  control->setGeometry(x_, y_ + kCaption, size.width(), size.height());
  x_ += column + kGap;
  rowHeight_ = std::max(rowHeight_, kCaption + size.height());
}

void ZQGalleryCanvas::finish() { resize(width_, y_ + rowHeight_ + kMargin); }

void ZQGalleryCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x1C, 0x1C, 0x1E));
}
