// Forwarding of mouse events to the delegate; the platform's own handling is not run.
#include "Foundation/UIKit/MouseView/MouseView.h"

#include <QMouseEvent>

MouseView::MouseView(QWidget* parent) : QWidget(parent) {}

void MouseView::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  if (auto d = event.lock()) d->onMouseDownWith(e);
}

void MouseView::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  auto d = event.lock();
  if (!d) return;
  if (e->button() == Qt::LeftButton) d->onMouseUpWith(e);
  else if (e->button() == Qt::RightButton) d->onRightMouseUpWith(e);
}
