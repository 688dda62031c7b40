// Host-resize tracking for explicitly placed children.
#include "Foundation/UIKit/Layout/ZQHostFollower.h"

#include <QEvent>

ZQHostFollower::ZQHostFollower(QWidget* child, QWidget* host, Rule rule)
    : QObject(child), child_(child), host_(host), rule_(std::move(rule)) {
  host->installEventFilter(this);
}

void ZQHostFollower::follow(QWidget* child, QWidget* host, Rule rule) {
  auto* f = new ZQHostFollower(child, host, std::move(rule));
  f->apply();
}

void ZQHostFollower::apply() {
  if (child_ && host_) child_->setGeometry(rule_(host_->rect()));
}

bool ZQHostFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) apply();
  return false;
}
