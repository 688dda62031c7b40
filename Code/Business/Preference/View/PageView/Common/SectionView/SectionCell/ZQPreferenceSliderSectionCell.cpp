// The slider cell: range and ticks from the row, the value text, the write.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSliderSectionCell.h"

#include <charconv>
#include <cmath>

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

ZQPreferenceSliderSectionCell::ZQPreferenceSliderSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent),
      title_(ZQPreferenceViewSupport::makeLabel()),
      slider_(new QSlider(Qt::Horizontal, this)),
      number_(ZQPreferenceViewSupport::makeLabel()) {
  title_->setParent(this);
  number_->setParent(this);
  slider_->setFixedSize(100, 20);
  slider_->setRange(0, 0);
  controls()->addWidget(title_, 0, Qt::AlignVCenter);
  controls()->addSpacing(10);
  controls()->addWidget(slider_, 0, Qt::AlignVCenter);
  controls()->addSpacing(10);
  controls()->addWidget(number_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
  connect(slider_, &QSlider::valueChanged, this, [this](int value) { onSliderChange(value); });
}

std::optional<double> ZQPreferenceSliderSectionCell::parseDouble(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<long> ZQPreferenceSliderSectionCell::parseInteger(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QString ZQPreferenceSliderSectionCell::valueText(float value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return QString::number(static_cast<double>(value));
  std::string text(buffer, end);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return QString::fromStdString(text);
}

float ZQPreferenceSliderSectionCell::factor() const {
  // An unreadable or zero factor shows the value as it is.
  const auto parsed = parseDouble(multipleSize_.value_or("1"));
  if (!parsed || *parsed == 0) return 1.0f;
  return static_cast<float>(*parsed);
}

int ZQPreferenceSliderSectionCell::snapped(int value) const {
  if (!tickValuesOnly_ || tickCount_ < 2) return value;
  const double step = double(slider_->maximum() - slider_->minimum()) / (tickCount_ - 1);
  if (step <= 0) return value;
  const double index = std::round((value - slider_->minimum()) / step);
  return slider_->minimum() + static_cast<int>(std::lround(index * step));
}

void ZQPreferenceSliderSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row->name));
  const auto& child = row->sliderChild;
  const double minimum = parseDouble(child && child->minValue ? *child->minValue : "0").value_or(0);
  const double maximum = parseDouble(child && child->maxValue ? *child->maxValue : "0").value_or(0);
  const QSignalBlocker blocker(slider_);
  slider_->setRange(static_cast<int>(std::lround(minimum)), static_cast<int>(std::lround(maximum)));
  key_ = row->key;
  multipleSize_ = child ? child->multipleSize : std::nullopt;
  defaultValue_ = row->defaultValue;
  // Any text present, even "0" or "false", keeps the slider on its tick marks.
  tickValuesOnly_ = child && child->allowsTickMarkValuesOnly.has_value();
  if (child && child->numberOfTickMarks) {
    tickCount_ = static_cast<int>(parseInteger(*child->numberOfTickMarks).value_or(0));
    if (tickCount_ > 1) {
      slider_->setTickPosition(QSlider::TicksBelow);
      slider_->setTickInterval(std::max(1, (slider_->maximum() - slider_->minimum()) / (tickCount_ - 1)));
    }
  }
  if (tickValuesOnly_ && tickCount_ > 1) slider_->setSingleStep(std::max(1, slider_->tickInterval()));
  showStoredValue();
}

void ZQPreferenceSliderSectionCell::showStoredValue() {
  auto& store = ZQPreference::defaults();
  const std::string key = key_.value_or(std::string());
  const std::string text = store.stringForKey(key).value_or(defaultValue_.value_or("0"));
  const QSignalBlocker blocker(slider_);
  slider_->setValue(static_cast<int>(std::lround(parseDouble(text).value_or(0))));
  showValue(store.integerForKey(key));
}

void ZQPreferenceSliderSectionCell::showValue(std::int64_t stored) {
  number_->setStringValue(valueText(static_cast<float>(stored) / factor()));
  number_->setMinimumWidth(number_->sizeHint().width());
}

void ZQPreferenceSliderSectionCell::onSliderChange(int value) {
  const int taken = snapped(value);
  if (taken != value) {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(taken);
  }
  showValue(taken);
  const std::string key = key_.value_or(std::string());
  ZQPreference::setValue(std::to_string(taken), key);
  // A refused value puts the slider back where the store stands.
  if (ZQPreference::defaults().integerForKey(key) != taken) showStoredValue();
}
