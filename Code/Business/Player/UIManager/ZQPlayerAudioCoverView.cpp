// The backdrop and cover art of a sound-only medium.
#include "Business/Player/UIManager/ZQPlayerAudioCoverView.h"

#include <QPainter>

#include "Business/Player/UIManager/ZQPlayerCanvasView.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"

ZQPlayerAudioCoverView::ZQPlayerAudioCoverView(QWidget* parent) : QWidget(parent) {
  setObjectName("audioCover");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void ZQPlayerAudioCoverView::showCover(const QImage& cover) {
  if (background_.isNull()) background_ = zqPlayerImageNamed("background");
  cover_ = cover;
  show();
  update();
}

void ZQPlayerAudioCoverView::hideCover() {
  cover_ = QImage();
  hide();
}

QRectF ZQPlayerAudioCoverView::coverRect(const QSizeF& coverSize, const QSizeF& bounds) {
  return ZQPlayerCanvasView::aspectFitRect(coverSize, bounds);
}

void ZQPlayerAudioCoverView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(ZQPlayerUIManager::kBackdropColor));
  if (!background_.isNull()) {
    const QSizeF pictureSize = QSizeF(background_.size()) / background_.devicePixelRatio();
    painter.drawImage(ZQPlayerUIManager::backgroundImageRect(QSizeF(size()), pictureSize), background_);
  }
  if (!cover_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(coverRect(QSizeF(cover_.size()), QSizeF(size())), cover_);
  }
}
