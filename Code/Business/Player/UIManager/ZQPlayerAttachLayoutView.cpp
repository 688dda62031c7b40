// The two shadow strips, stretched to the layer's width.
#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"

#include <QLabel>
#include <QResizeEvent>

#include "Business/Player/UIManager/ZQPlayerImages.h"

namespace {

QLabel* stretchedImage(const char* name, QWidget* parent) {
  auto* view = new QLabel(parent);
  view->setPixmap(QPixmap::fromImage(zqPlayerImageNamed(name)));
  view->setScaledContents(true);
  // The strips are decoration: a click on them belongs to the window, not to the strip.
  view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  return view;
}

}  // namespace

ZQPlayerAttachLayoutView::ZQPlayerAttachLayoutView(QWidget* parent) : ZQPlayerLayerView(parent) {
  topShadow_ = stretchedImage("top_shadow", this);
  bottomShadow_ = stretchedImage("bottom_shadow", this);
}

void ZQPlayerAttachLayoutView::resizeEvent(QResizeEvent* event) {
  ZQPlayerLayerView::resizeEvent(event);
  const QSize size = event->size();
  topShadow_->setGeometry(0, 0, size.width(), kTopShadowHeight);
  bottomShadow_->setGeometry(0, size.height() - kBottomShadowHeight, size.width(), kBottomShadowHeight);
}
