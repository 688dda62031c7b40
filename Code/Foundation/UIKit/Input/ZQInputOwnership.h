#pragma once
// Views that keep their clicks and wheel turns to themselves (a side panel, its edge buttons):
// window-wide mouse gestures (a click that pauses, the wheel that sets the volume) leave alone
// whatever lies inside such a view.
#include <QPoint>

class QWidget;

class ZQInputOwnership {
 public:
  ZQInputOwnership() = delete;

  static void claim(QWidget* view);
  // Whether the widget is such a view or lies inside one.
  static bool isClaimed(const QWidget* widget);
  // The same for the widget under a point of the screen.
  static bool isClaimedAt(const QPoint& globalPosition);
};
