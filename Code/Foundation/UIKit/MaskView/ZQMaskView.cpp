// The mask draws nothing of its own, so what is behind it shows through.
#include "Foundation/UIKit/MaskView/ZQMaskView.h"

#include <QMouseEvent>
#include <QPointer>

ZQMaskView::ZQMaskView(QWidget* parent) : QWidget(parent) {}

void ZQMaskView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) {
    e->ignore();
    return;
  }
  e->accept();
  QPointer<ZQMaskView> self(this);
  if (tapAction) tapAction();
  if (!self) return;  // the action may have freed the mask with its host
  hide();
  setParent(nullptr);
  deleteLater();
}
