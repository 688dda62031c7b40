#pragma once
// The Touch Bar's scrubber as a model: the value 0...100, the touch in progress and the delegate
// that hears a touch begin, move and end. Linux has no Touch Bar; the model, its geometry and
// its drawing (ZQTouchBarPlaySliderCell) stand alone and draw into an image.
#include <QSizeF>
#include <memory>

class ZQTouchBarPlaySliderCell;

class ZQTouchBarPlaySliderDelegate {
 public:
  virtual ~ZQTouchBarPlaySliderDelegate() = default;
  virtual void playSliderTouchesBegan() = 0;
  virtual void playSliderTouchesMoved() = 0;
  virtual void playSliderTouchesEnded() = 0;
};

class ZQTouchBarPlaySlider {
 public:
  explicit ZQTouchBarPlaySlider(const QSizeF& frame = QSizeF(600, 30));

  std::weak_ptr<ZQTouchBarPlaySliderDelegate> delegate;
  bool isTouching = false;
  double minValue = 0;
  double maxValue = 100;
  QSizeF frame;
  std::shared_ptr<ZQTouchBarPlaySliderCell> cell;

  double doubleValue() const { return value_; }
  void setDoubleValue(double value);

  // A touch: the delegate is told before the slider takes the new value, so it reads the old one.
  void touchesBegan(double value);
  void touchesMoved(double value);
  void touchesEnded(double value);
  // A touch the system took back ends the scrub like a lifted finger, so nothing stays paused or muted.
  void touchesCancelled();

 private:
  double value_ = 0;
};
