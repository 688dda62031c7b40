// Zoom gestures turned into the states of a magnification.
#include "Business/Player/Boxes/FullScreen/ZQPlayerMagnificationRecognizer.h"

#include <QNativeGestureEvent>

ZQPlayerMagnificationRecognizer::ZQPlayerMagnificationRecognizer(Action action, QObject* parent)
    : QObject(parent), action_(std::move(action)) {}

void ZQPlayerMagnificationRecognizer::begin() {
  if (!enabled_) return;
  magnification_ = 0;
  state_ = State::began;
  if (action_) action_(*this);
}

void ZQPlayerMagnificationRecognizer::change(double value) {
  if (!enabled_) return;
  if (state_ != State::began && state_ != State::changed) begin();
  magnification_ += value;
  state_ = State::changed;
  if (action_) action_(*this);
}

void ZQPlayerMagnificationRecognizer::end() {
  if (!enabled_ || state_ == State::possible) return;
  state_ = State::ended;
  if (action_) action_(*this);
  state_ = State::possible;
}

bool ZQPlayerMagnificationRecognizer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::NativeGesture || !event->spontaneous() || !watched->isWidgetType() || !window_)
    return false;
  if (static_cast<QWidget*>(watched)->window() != window_) return false;
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
      begin();
      break;
    case Qt::ZoomNativeGesture:
      change(gesture->value());
      break;
    case Qt::EndNativeGesture:
      end();
      break;
    default:
      break;
  }
  return false;
}
