#include "Business/Player/Boxes/SubTitle/ZQSubtitleClearance.h"

#include <algorithm>
#include <cmath>

#include <QChildEvent>
#include <QEvent>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"

ZQSubtitleClearance::ZQSubtitleClearance(ZQPlayerUIManager& ui, Apply apply)
    : QObject(ui.videoLayout.data()),
      canvas_(ui.videoLayout.data()),
      controls_(ui.attachLayout.data()),
      panels_(ui.flipLayout.data()),
      apply_(std::move(apply)) {
  if (canvas_) canvas_->installEventFilter(this);
  watch(controls_);
  watch(panels_);
}

void ZQSubtitleClearance::watch(QWidget* layer) {
  if (!layer) return;
  layer->installEventFilter(this);
  for (QWidget* child : layer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->installEventFilter(this);
}

void ZQSubtitleClearance::setBarShown(bool shown) {
  barShown_ = shown;
  update();
}

int ZQSubtitleClearance::coveredBottom() const {
  if (!barShown_ || !canvas_ || !controls_) return 0;
  int covered = 0;
  for (QWidget* child : controls_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible() || !dynamic_cast<ZQPlayerControlView*>(child)) continue;
    const int top = canvas_->mapFromGlobal(child->mapToGlobal(QPoint(0, 0))).y();
    covered = std::max(covered, canvas_->height() - top);
  }
  return std::clamp(covered, 0, canvas_->height());
}

int ZQSubtitleClearance::coveredRight() const {
  if (!canvas_ || !panels_) return 0;
  int covered = 0;
  for (QWidget* child : panels_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible() || !dynamic_cast<ZQPlayerRightSideContentViewProtocol*>(child)) continue;
    const int left = canvas_->mapFromGlobal(child->mapToGlobal(QPoint(0, 0))).x();
    covered = std::max(covered, canvas_->width() - left);
  }
  return std::clamp(covered, 0, canvas_->width());
}

void ZQSubtitleClearance::update() {
  if (!apply_ || !canvas_) return;
  const double ratio = canvas_->devicePixelRatioF();
  apply_(int(std::lround(coveredBottom() * ratio)), int(std::lround(coveredRight() * ratio)));
}

bool ZQSubtitleClearance::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      // A bar made anew and a panel entering the layer are watched too.
      if (watched == controls_ || watched == panels_) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
          child->installEventFilter(this);
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      update();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
