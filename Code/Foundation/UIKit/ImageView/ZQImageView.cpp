// Image placement rules and drawing.
#include "Foundation/UIKit/ImageView/ZQImageView.h"

#include <QPainter>
#include <algorithm>

ZQImageView::ZQImageView(QWidget* parent) : QWidget(parent) {}

void ZQImageView::setImage(const QImage& image) {
  image_ = image;
  updateGeometry();
  update();
}

QRectF ZQImageView::fitRect(const QSizeF& imageSize, const QRectF& bounds) {
  if (imageSize.isEmpty()) return {};
  const qreal scale = std::min({1.0, bounds.width() / imageSize.width(), bounds.height() / imageSize.height()});
  const QSizeF s = imageSize * scale;
  return QRectF(bounds.x() + (bounds.width() - s.width()) / 2, bounds.y() + (bounds.height() - s.height()) / 2,
                s.width(), s.height());
}

QSize ZQImageView::sizeHint() const {
  return image_.isNull() ? QSize(0, 0) : image_.deviceIndependentSize().toSize();
}

void ZQImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(fitRect(image_.deviceIndependentSize(), rect()), image_);
}

QRectF ZQAspectFillImageImageView::fillSourceRect(const QSizeF& imageSize, const QSizeF& bounds) {
  if (imageSize.isEmpty() || bounds.isEmpty()) return {};
  const qreal scale = std::max(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
  const QSizeF shown = bounds / scale;
  return QRectF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2, shown.width(),
                shown.height());
}

void ZQAspectFillImageImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF src = fillSourceRect(image_.size(), size());
  p.drawImage(QRectF(rect()), image_, src);
}
