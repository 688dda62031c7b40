#include "Business/Player/Boxes/Sprite/ZQPlayerSpritesView.h"

#include <QPainter>
#include <QPainterPath>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerSpritesView::ZQPlayerSpritesView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  timeStamp_ = new QLabel(this);
  timeStamp_->setAttribute(Qt::WA_TransparentForMouseEvents);
  timeStamp_->setStyleSheet("QLabel { color: white; background: transparent; }");
  timeStamp_->setFont(ZQUIKitStyle::systemFont(12));
  resize(kInitialWidth, kInitialHeight);
}

QSize ZQPlayerSpritesView::imageSize() const {
  return image_.isNull() ? QSize(kInitialWidth, kInitialHeight) : image_.size();
}

void ZQPlayerSpritesView::setImage(const QImage& image) {
  image_ = image;
  update();
}

void ZQPlayerSpritesView::setTimeText(const QString& text) {
  if (!timeStamp_ || timeStamp_->text() == text) return;
  timeStamp_->setText(text);
  placeTimeStamp();
}

void ZQPlayerSpritesView::placeTimeStamp() {
  if (!timeStamp_) return;
  timeStamp_->adjustSize();
  timeStamp_->move(5, height() - 5 - timeStamp_->height());
}

void ZQPlayerSpritesView::resizeEvent(QResizeEvent*) { placeTimeStamp(); }

void ZQPlayerSpritesView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 3, 3);
  p.setClipPath(clip);
  if (image_.isNull()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  p.drawImage(QRect(QPoint(0, 0), size()), image_);
}

ZQPlayerSpriteDot::ZQPlayerSpriteDot(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(kSize, kSize);
}

void ZQPlayerSpriteDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(rect()));
}
