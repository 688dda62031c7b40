// Building the layers and the backdrop picture's geometry.
#include "Business/Player/UIManager/ZQPlayerUIManager.h"

#include <algorithm>

#include <QLabel>
#include <QPalette>

#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerAudioCoverView.h"
#include "Business/Player/UIManager/ZQPlayerCanvasView.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerLayerView.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"

namespace {

void fill(QWidget* layer, QWidget* container) {
  ZQHostFollower::follow(layer, container, [](const QRect& host) { return QRect(QPoint(0, 0), host.size()); });
}

}  // namespace

QRectF ZQPlayerUIManager::backgroundImageRect(const QSizeF& container, const QSizeF& imageSize) {
  const double width = std::max(container.width(), imageSize.width());
  const double height = width / kBackgroundAspect;
  const double bottom = container.height() + kBackgroundBottomOverhang;
  return QRectF((container.width() - width) / 2, bottom - height, width, height);
}

void ZQPlayerUIManager::setupLayers(QWidget* container) {
  if (!container) return;

  backdrop_ = new QWidget(container);
  QPalette palette = backdrop_->palette();
  palette.setColor(QPalette::Window, QColor(kBackdropColor));
  backdrop_->setPalette(palette);
  backdrop_->setAutoFillBackground(true);
  fill(backdrop_, container);

  backgroundImage_ = new QLabel(container);
  const QImage picture = zqPlayerImageNamed("background");
  backgroundImage_->setPixmap(QPixmap::fromImage(picture));
  backgroundImage_->setScaledContents(true);
  ZQHostFollower::follow(backgroundImage_, container, [size = QSizeF(picture.size())](const QRect& host) {
    return backgroundImageRect(QSizeF(host.size()), size).toAlignedRect();
  });

  videoLayout = new ZQPlayerCanvasView(container);
  fill(videoLayout, container);
  // Between the canvas and the loading layer; it lets the pointer through to the canvas.
  audioCoverLayout = new ZQPlayerAudioCoverView(container);
  fill(audioCoverLayout, container);
  videoLoadingLayout = new ZQPlayerLayerView(container);
  fill(videoLoadingLayout, container);
  videoSnapshotLayout = new ZQPlayerLayerView(container);
  fill(videoSnapshotLayout, container);
  attachLayout = new ZQPlayerAttachLayoutView(container);
  fill(attachLayout, container);
  flipLayout = new ZQPlayerFilpLayoutView(container);
  fill(flipLayout, container);
  flipLayout->watchDropsOf(container);

  for (QWidget* layer : std::initializer_list<QWidget*>{backdrop_, backgroundImage_, videoLoadingLayout,
                                                         videoSnapshotLayout, attachLayout, flipLayout}) {
    layer->show();
  }
}
