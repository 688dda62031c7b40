// The speed popover: its slider, scale and labels, and the speed arithmetic of the window.
#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedViewController.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedPopBgView.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/Store/ZQPreferenceLimits.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerHardwareInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

constexpr int kSliderLeft = 5;
constexpr int kSliderTop = 17;
constexpr int kSliderWidth = 30;
constexpr int kSliderHeight = 166;
constexpr int kMarkWidth = 5;
constexpr int kMarkHeight = 1;
constexpr int kMarkInsetFromSliderRight = 10;
constexpr int kLabelGap = 16;

// The knob is a 10-point circle, so its centre travels from 5 above the bottom to 5 below the top,
// over the marks below.
const char* const kSliderStyle =
    "QSlider::groove:vertical { width: 4px; border-radius: 2px; background: rgba(255, 255, 255, 60); }"
    "QSlider::add-page:vertical { width: 4px; border-radius: 2px; background: rgba(255, 255, 255, 200); }"
    "QSlider::sub-page:vertical { width: 4px; border-radius: 2px; background: rgba(255, 255, 255, 60); }"
    "QSlider::handle:vertical { height: 10px; width: 10px; margin: 0 -3px; border-radius: 5px; background: white; }";

// Rounds through the text of two decimals, as the speed is shown and stored.
float twoDecimals(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return std::strtof(text, nullptr);
}

// Mark i's centre above the slider's bottom: nine marks for 0.1 and the quarters up to 2.0, then
// pairs sharing a place, one per half up to 6.0.
double markHeight(int i) { return i < 9 ? 4 + 13.125 * i : 109 + 6.5625 * ((i - 8) / 2); }

// The slider value a scale label stands for, kept on the label.
const char* const kLabelSliderValue = "speedSliderValue";

}  // namespace

// The popover's delegate messages and the wheel over its content reach the controller here.
class ZQPlayerSpeedPopoverWatcher : public QObject {
 public:
  explicit ZQPlayerSpeedPopoverWatcher(ZQPlayerSpeedViewController& controller) : controller_(controller) {}
  QPointer<QWidget> popover;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (auto* slider = qobject_cast<QSlider*>(watched)) {
        controller_.sliderPressedAt(*slider, at);
        return false;  // the slider goes on: the knob now under the pointer follows a drag
      }
      const QVariant value = watched->property(kLabelSliderValue);
      if (value.isValid()) {
        controller_.labelClicked(value.toInt());
        return true;
      }
    }
    if (event->type() == QEvent::Wheel) {
      controller_.forwardWheel(event);
      return true;
    }
    if (watched == popover && popover) {
      if (event->type() == QEvent::Show) {
        controller_.viewWillAppear();
        controller_.popoverDidShow();
      } else if (event->type() == QEvent::Hide) {
        controller_.popoverDidClose();
      }
    }
    return false;
  }

 private:
  ZQPlayerSpeedViewController& controller_;
};

const std::array<float, 19> ZQPlayerSpeedViewController::kPresetSpeeds = {
    0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f};

ZQPlayerSpeedViewController::ZQPlayerSpeedViewController()
    : kSpeedItemList_({shortestText(kMinSpeed) + "x", "1.0x", "2.0x", shortestText(kMaxSpeed) + "x"}),
      watcher_(std::make_unique<ZQPlayerSpeedPopoverWatcher>(*this)) {}

ZQPlayerSpeedViewController::~ZQPlayerSpeedViewController() = default;

QString ZQPlayerSpeedViewController::shortestText(float value) {
  char text[128];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return QString::number(value);
  std::string shown(text, result.ptr);
  if (std::isfinite(value) && shown.find('.') == std::string::npos) shown += ".0";
  return QString::fromStdString(shown);
}

float ZQPlayerSpeedViewController::storedDefaultSpeed() {
  const double stored = ZQPreference::defaults().doubleForKey(kDefaultMultipleSizeKey);
  // No engine plays at a speed of 0 or below; such a stored value counts as unset.
  if (!std::isfinite(stored) || stored <= 0) return 1.0f;
  // Otherwise within what the popover offers: a speed chosen there outside the preference
  // slider's narrower range is kept for the next medium.
  return std::clamp(static_cast<float>(stored / 10), kMinSpeed, kMaxSpeed);
}

float ZQPlayerSpeedViewController::speedStep() {
  const std::optional<std::string> text = ZQPreference::defaults().stringForKey(kMultipleSizeRangeKey);
  if (!text || text->empty()) return kDefaultStep;
  float step = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), step);
  // The whole text must be the number; a step that does not move forward is no step.
  if (result.ec != std::errc() || result.ptr != text->data() + text->size()) return kDefaultStep;
  if (!std::isfinite(step) || step <= 0) return kDefaultStep;
  return static_cast<float>(ZQPreferenceLimits::clamped(kMultipleSizeRangeKey, static_cast<double>(step)));
}

void ZQPlayerSpeedViewController::stepSpeed(bool up) {
  const float step = speedStep();
  if (up) {
    currentSpeed_ += step;
    if (currentSpeed_ >= kMaxSpeed) currentSpeed_ = kMaxSpeed;
  } else {
    currentSpeed_ -= step;
    if (currentSpeed_ <= kMinSpeed) currentSpeed_ = kMinSpeed;
  }
  applySpeed(currentSpeed_);
  updateSlider();
}

void ZQPlayerSpeedViewController::applySpeed(float speed) {
  currentSpeed_ = twoDecimals(speed);
  if (auto listener = delegate.lock()) {
    QString title = shortestText(currentSpeed_);
    if (title == "10.0") title = "10";
    listener->showSpeedTitle(title + "x");
  }
  if (auto manager = boxManager.lock()) {
    const auto& id = manager->id();
    const float applied = currentSpeed_;
    ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(id, [&](ZQPlayerEngineBoxInterface& engine) {
      if (auto player = engine.player()) player->setPlaySpeed(applied);
      ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
          id, [applied](ZQPlayerEngineBoxEvent& listener) { listener.onPlayerSpeedChangeWithSpeed(applied); });
    });
  }
  updateSlider();
}

float ZQPlayerSpeedViewController::speedForSliderValue(int value) {
  const float d = twoDecimals(static_cast<float>(value) / 100.0f);
  if (d <= 0.2f) return d / 0.2f * 0.1f + 0.1f;
  if (d <= 2.0f) return d * 0.5f;
  if (d <= 4.0f) return (d - 2.0f) * 0.5f + 1.0f;
  if (d <= 6.0f) return (d - 4.0f) * 2.0f + 2.0f;
  return d;
}

float ZQPlayerSpeedViewController::nearestPreset(float speed) {
  float best = kPresetSpeeds.front();
  float bestDistance = 1000;
  for (float preset : kPresetSpeeds) {
    const float distance = std::fabs(preset - speed);
    // Strictly smaller: the earlier preset wins a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = preset;
    }
  }
  return best;
}

int ZQPlayerSpeedViewController::sliderValueForSpeed(float c) {
  if (c <= kMinSpeed) return 0;
  if (c <= 2.0f) return static_cast<int>(c * 200.0f);
  if (c < kMaxSpeed) return static_cast<int>((c - 2.0f) * 50.0f + 400.0f);
  return kSliderMaximum;
}

void ZQPlayerSpeedViewController::speedSliderChanged(int value) {
  float speed = speedForSliderValue(value);
  if (ZQPreferenceLimits::integerForKey(kVideoSpeedTypeKey, ZQPreference::defaults()) == 0) speed = nearestPreset(speed);
  // An observer may veto the new default; the speed applies anyway.
  const float stored = speed * 10.0f;
  ZQPreference::setValue(static_cast<double>(stored), kDefaultMultipleSizeKey);
  applySpeed(speed);
}

void ZQPlayerSpeedViewController::updateSlider() {
  if (!speedSlider_) return;
  // Moving the knob from here is no choice of the user's.
  const QSignalBlocker blocker(speedSlider_);
  speedSlider_->setValue(sliderValueForSpeed(currentSpeed_));
}

void ZQPlayerSpeedViewController::viewDidLoad() {
  setupSlider();
  setupMarks();
  setupLabels();
  // The popover shows the speed in force (a key or the wheel may have changed it); opening it
  // changes nothing.
  updateSlider();
}

void ZQPlayerSpeedViewController::setupSlider() {
  QWidget* root = view();
  auto* slider = new QSlider(Qt::Vertical, root);
  slider->setObjectName(QStringLiteral("speedSlider"));
  slider->setMinimum(0);
  slider->setMaximum(kSliderMaximum);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setStyleSheet(kSliderStyle);
  slider->setGeometry(kSliderLeft, kSliderTop, kSliderWidth, kSliderHeight);
  slider->installEventFilter(watcher_.get());
  speedSlider_ = slider;
  QObject::connect(slider, &QSlider::valueChanged, slider, [this](int value) { speedSliderChanged(value); });
  root->installEventFilter(watcher_.get());
}

void ZQPlayerSpeedViewController::setupMarks() {
  QWidget* root = view();
  const int sliderRight = kSliderLeft + kSliderWidth;
  const double sliderBottom = kSliderTop + kSliderHeight;
  speedMarks_.clear();
  for (int i = 0; i < kMarkCount; ++i) {
    auto* mark = new QWidget(root);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, ZQUIKitStyle::colorFromHex("#656565"));
    mark->setPalette(palette);
    const int top = static_cast<int>(std::lround(sliderBottom - markHeight(i) - kMarkHeight / 2.0));
    mark->setGeometry(sliderRight - kMarkInsetFromSliderRight, top, kMarkWidth, kMarkHeight);
    speedMarks_.push_back(mark);
  }
}

void ZQPlayerSpeedViewController::setupLabels() {
  QWidget* root = view();
  const int sliderRight = kSliderLeft + kSliderWidth;
  const double sliderBottom = kSliderTop + kSliderHeight;
  for (int i = 0; i < kSpeedItemList_.size(); ++i) {
    auto* label = new ZQLabel(root);
    label->setStringValue(kSpeedItemList_[i]);
    label->setTextColor(ZQUIKitStyle::white(0.5));
    label->setFont(ZQUIKitStyle::systemFont(12));
    label->resize(label->sizeHint());
    const double centre = sliderBottom - (8 + 49.5 * i);
    label->move(sliderRight + kLabelGap, static_cast<int>(std::lround(centre - label->height() / 2.0)));
    // A click on a label moves the knob to its speed, as a click on the track does.
    label->setObjectName(QStringLiteral("speedLabel") + QString::number(i));
    label->setProperty(kLabelSliderValue, i == 0 ? 0 : (i == kSpeedItemList_.size() - 1 ? kSliderMaximum : 200 * i));
    label->setUserInteractionEnabled(true);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(watcher_.get());
  }
}

void ZQPlayerSpeedViewController::sliderPressedAt(QSlider& slider, const QPoint& at) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.upsideDown = slider.orientation() == Qt::Vertical ? !slider.invertedAppearance() : slider.invertedAppearance();
  QStyle* style = slider.style();
  const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
  if (handle.contains(at)) return;  // a press on the knob starts a drag
  // A press on the track puts the knob where the pointer is, rather than a page step towards it.
  const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
  const bool vertical = slider.orientation() == Qt::Vertical;
  const int length = vertical ? handle.height() : handle.width();
  const int start = vertical ? groove.top() : groove.left();
  const int span = (vertical ? groove.height() : groove.width()) - length;
  const int position = (vertical ? at.y() : at.x()) - start - length / 2;
  slider.setValue(QStyle::sliderValueFromPosition(slider.minimum(), slider.maximum(), std::clamp(position, 0, std::max(span, 0)),
                                                  std::max(span, 1), option.upsideDown));
}

void ZQPlayerSpeedViewController::labelClicked(int sliderValue) {
  if (speedSlider_) speedSlider_->setValue(sliderValue);
}

void ZQPlayerSpeedViewController::viewWillAppear() {
  QWidget* root = view();
  QWidget* superview = root->parentWidget();
  if (!superview) return;
  auto* background = new ZQPlayerSpeedPopBgView(superview);
  background->setGeometry(superview->rect());
  background->stackUnder(root);
  background->show();
}

void ZQPlayerSpeedViewController::popoverDidShow() {
  if (auto listener = delegate.lock()) listener->popoverVisibilityChanged(true);
}

void ZQPlayerSpeedViewController::popoverDidClose() {
  if (auto listener = delegate.lock()) listener->popoverVisibilityChanged(false);
}

void ZQPlayerSpeedViewController::watchPopover(QWidget* popover) {
  if (!popover) return;
  watcher_->popover = popover;
  popover->installEventFilter(watcher_.get());
}

void ZQPlayerSpeedViewController::unwatchPopover(QWidget* popover) {
  if (!popover) return;
  popover->removeEventFilter(watcher_.get());
  if (watcher_->popover == popover) watcher_->popover = nullptr;
}

void ZQPlayerSpeedViewController::forwardWheel(QEvent* event) {
  auto manager = boxManager.lock();
  if (!manager) return;
  auto& wheel = *static_cast<QWheelEvent*>(event);
  ZQDelegateManager::notify<ZQPlayerHardwareInterface>(
      manager->id(), [&](ZQPlayerHardwareInterface& hub) { hub.scrollWheel(wheel); });
}
