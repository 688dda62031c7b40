#pragma once
// The pinch of one window, from the touchpad zoom gestures Qt delivers (QNativeGestureEvent):
// began at the gesture's start, changed with the summed magnification, ended at its end. While
// disabled the gestures pass unseen.
#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZQPlayerMagnificationRecognizer : public QObject {
  Q_OBJECT
 public:
  enum class State { possible = 0, began = 1, changed = 2, ended = 3 };
  using Action = std::function<void(ZQPlayerMagnificationRecognizer&)>;

  explicit ZQPlayerMagnificationRecognizer(Action action, QObject* parent = nullptr);

  // The window whose gestures count; set by the window when the recogniser is added to it.
  void setWindow(QWidget* window) { window_ = window; }
  QWidget* window() const { return window_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  State state() const { return state_; }
  double magnification() const { return magnification_; }

  // One step of a gesture, as a zoom event brings it (value: the step's relative change).
  void begin();
  void change(double value);
  void end();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Action action_;
  QPointer<QWidget> window_;
  bool enabled_ = true;
  State state_ = State::possible;
  double magnification_ = 0;
};
