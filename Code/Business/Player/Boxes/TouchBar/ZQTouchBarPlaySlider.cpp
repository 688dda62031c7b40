#include "Business/Player/Boxes/TouchBar/ZQTouchBarPlaySlider.h"

#include <algorithm>

ZQTouchBarPlaySlider::ZQTouchBarPlaySlider(const QSizeF& size) : frame(size) {}

void ZQTouchBarPlaySlider::setDoubleValue(double value) { value_ = std::clamp(value, minValue, maxValue); }

void ZQTouchBarPlaySlider::touchesBegan(double value) {
  isTouching = true;
  if (auto d = delegate.lock()) d->playSliderTouchesBegan();
  setDoubleValue(value);
}

void ZQTouchBarPlaySlider::touchesMoved(double value) {
  if (auto d = delegate.lock()) d->playSliderTouchesMoved();
  setDoubleValue(value);
}

void ZQTouchBarPlaySlider::touchesEnded(double value) {
  isTouching = false;
  if (auto d = delegate.lock()) d->playSliderTouchesEnded();
  setDoubleValue(value);
}

void ZQTouchBarPlaySlider::touchesCancelled() {
  if (!isTouching) return;
  isTouching = false;
  if (auto d = delegate.lock()) d->playSliderTouchesEnded();
}
