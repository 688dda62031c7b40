// Centred scrolling of a table row.
#include "Foundation/UIKit/Table/ZQTableViewScrolling.h"

#include <QAbstractItemView>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace ZQTableViewScrolling {

void scrollRowToCenter(QAbstractItemView* table, int row, bool animated, std::function<void()> completion) {
  if (!table || !table->model() || !table->verticalScrollBar()) return;
  const QModelIndex index = table->model()->index(row, 0);
  if (!index.isValid()) return;
  QScrollBar* bar = table->verticalScrollBar();
  const int from = bar->value();
  // The view knows best where the row's middle meets the middle of what it shows.
  table->scrollTo(index, QAbstractItemView::PositionAtCenter);
  const int to = bar->value();
  if (!animated) {
    if (completion) completion();
    return;
  }
  bar->setValue(from);
  auto* animation = new QPropertyAnimation(bar, "value", bar);
  animation->setDuration(kAnimationMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  QObject::connect(animation, &QPropertyAnimation::finished, bar, [completion] {
    if (completion) completion();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ZQTableViewScrolling
