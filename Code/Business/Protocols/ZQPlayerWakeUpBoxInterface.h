#pragma once
// The wake-up box of one player window, under "ZQPlayerWakeUpBoxInterface/<window id>": the one
// place that decides whether the controls show. Other boxes set its flags or register views.
#include <QList>
#include <QPointer>
#include <QWidget>

class ZQPlayerWakeUpBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerWakeUpBoxInterface";
  virtual ~ZQPlayerWakeUpBoxInterface() = default;

  // The views faded in and out with the controls; null when the box keeps no such table.
  virtual QList<QPointer<QWidget>>* wakeUpEffectViewMap() = 0;

  // Evaluates the visibility rule and shows or hides the controls.
  virtual void updateControlsVisibility() {}
  // A control was used: the controls show until 2000 ms after the last call.
  virtual void temporaryWakeUp() {}
  virtual void endTemporaryWakeUp() {}
  // A panel or popover covers the window: auto-hide is suspended while any hold is taken. A
  // holder passed in holds once however often it asks; calls without one are counted, so each
  // true needs its own false.
  virtual void setTempDisabled(bool disabled, const void* holder = nullptr) {}
  // While the pointer is over one of these views the controls stay up.
  virtual void addKeepingWakeUpView(QWidget* view) {}
  // Views outside the controls layer that fade with the controls.
  virtual void addWakeUpEffectView(QWidget* view) {}
};
