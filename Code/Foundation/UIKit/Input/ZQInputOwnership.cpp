// A property on the view marks it; the test walks up from the widget under the pointer.
#include "Foundation/UIKit/Input/ZQInputOwnership.h"

#include <QApplication>
#include <QWidget>

namespace {
constexpr const char* kProperty = "zqKeepsItsInput";
}

void ZQInputOwnership::claim(QWidget* view) {
  if (view) view->setProperty(kProperty, true);
}

bool ZQInputOwnership::isClaimed(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kProperty).toBool()) return true;
    if (w->isWindow()) break;
  }
  return false;
}

bool ZQInputOwnership::isClaimedAt(const QPoint& globalPosition) {
  return isClaimed(QApplication::widgetAt(globalPosition));
}
