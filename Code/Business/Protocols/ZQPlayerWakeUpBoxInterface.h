#pragma once
// The wake-up box of one player window, under "ZQPlayerWakeUpBoxInterface/<window id>": it fades
// the controls, and every view of its effect table with them.
#include <QList>
#include <QPointer>
#include <QWidget>

class ZQPlayerWakeUpBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerWakeUpBoxInterface";
  virtual ~ZQPlayerWakeUpBoxInterface() = default;

  // The views faded in and out with the controls; null when the box keeps no such table.
  virtual QList<QPointer<QWidget>>* wakeUpEffectViewMap() = 0;
  // While the pointer rests on the view the controls stay up.
  virtual void addKeepingWakeUpView(QWidget* view) {}
};
