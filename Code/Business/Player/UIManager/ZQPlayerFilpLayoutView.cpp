// Drags and drops of the window, handed to the delegate.
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"

#include <QDragEnterEvent>
#include <QDropEvent>

ZQPlayerFilpLayoutView::ZQPlayerFilpLayoutView(QWidget* parent) : ZQPlayerLayerView(parent) { setAcceptDrops(true); }

int ZQPlayerFilpLayoutView::draggingEntered(const QMimeData& data) {
  auto target = delegate.lock();
  return target ? target->draggingEntered(data) : ZQPlayerFilpLayoutViewDelegate::kDragOperationNone;
}

bool ZQPlayerFilpLayoutView::performDragOperation(const QMimeData& data) {
  auto target = delegate.lock();
  return target ? target->performDragOperation(data) : false;
}

void ZQPlayerFilpLayoutView::watchDropsOf(QWidget* container) {
  if (container_) container_->removeEventFilter(this);
  container_ = container;
  if (!container) return;
  container->setAcceptDrops(true);
  container->installEventFilter(this);
}

bool ZQPlayerFilpLayoutView::handleDrag(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData() &&
          draggingEntered(*drag->mimeData()) & ZQPlayerFilpLayoutViewDelegate::kDragOperationCopy) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData() && performDragOperation(*drop->mimeData())) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
      } else {
        drop->ignore();
      }
      return true;
    }
    default:
      return false;
  }
}

void ZQPlayerFilpLayoutView::dragEnterEvent(QDragEnterEvent* event) { handleDrag(event); }
void ZQPlayerFilpLayoutView::dragMoveEvent(QDragMoveEvent* event) { handleDrag(event); }
void ZQPlayerFilpLayoutView::dropEvent(QDropEvent* event) { handleDrag(event); }

bool ZQPlayerFilpLayoutView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == container_ && handleDrag(event)) return true;
  return ZQPlayerLayerView::eventFilter(watched, event);
}
