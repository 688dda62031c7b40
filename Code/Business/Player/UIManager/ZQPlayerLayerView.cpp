// The layer's mask follows its children's geometry.
#include "Business/Player/UIManager/ZQPlayerLayerView.h"

#include <QChildEvent>
#include <QTimer>

ZQPlayerLayerView::ZQPlayerLayerView(QWidget* parent) : QWidget(parent) { updateMask(); }

QRegion ZQPlayerLayerView::hitRegion() const {
  QRegion region;
  for (QObject* object : children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child && !child->isWindow() && !child->isHidden()) region += child->geometry();
  }
  return region;
}

bool ZQPlayerLayerView::event(QEvent* event) {
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
    auto* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) {
      if (event->type() == QEvent::ChildAdded) child->installEventFilter(this);
      scheduleMaskUpdate();
    }
  }
  return QWidget::event(event);
}

bool ZQPlayerLayerView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched->parent() == this) scheduleMaskUpdate();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void ZQPlayerLayerView::scheduleMaskUpdate() {
  // Coalesced: a box adding a dozen controls recomputes the mask once.
  if (maskUpdatePending_) return;
  maskUpdatePending_ = true;
  QTimer::singleShot(0, this, [this] { updateMask(); });
}

void ZQPlayerLayerView::updateMask() {
  maskUpdatePending_ = false;
  QRegion region = hitRegion();
  // An empty mask would mean "no mask" to Qt; one pixel outside the layer covers nothing.
  if (region.isEmpty()) region = QRegion(-2, -2, 1, 1);
  setMask(region);
}
