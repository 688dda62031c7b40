// The button cell: the styled button and the counter it advances.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceButtonSectionCell.h"

#include <charconv>
#include <limits>

#include <QHBoxLayout>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPreferenceButtonSectionCell::ZQPreferenceButtonSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent), button_(new ZQPreferenceBorderedButton(this)) {
  button_->setCellNormalBackgroundColor(Qt::white);
  button_->setCellHighlightedBackgroundColor(ZQUIKitStyle::colorFromHex("#ff1c86ee"));
  button_->setColor(Qt::black, ZQButton::kCellNormalText);
  button_->setColor(Qt::white, ZQButton::kCellHighlightedText);
  button_->setFont(ZQUIKitStyle::systemFont(12));
  button_->setBorder(ZQUIKitStyle::colorFromHex("#ffe6e6e6"), 0.5, 3);
  button_->setCellCornerRadius(3);
  button_->horizontalPadding = 10;
  button_->verticalPadding = 3;
  button_->addTarget(this, [this](ZQButton*) { openButtonAction(); });
  controls()->addWidget(button_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
}

void ZQPreferenceButtonSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  button_->setTitle(ZQPreferenceViewSupport::localized(row->name));
  prefKey_ = row->key;
  defaultValue_ = row->defaultValue;
  setupChildInfo(row->infoChild);
}

std::string ZQPreferenceButtonSectionCell::nextCounter(const std::optional<std::string>& stored) {
  const std::string text = stored.value_or("0");
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n == std::numeric_limits<std::int64_t>::max()) {
    return "1";
  }
  return std::to_string(n + 1);
}

void ZQPreferenceButtonSectionCell::openButtonAction() {
  if (!prefKey_) return;
  ZQPreference::setValue(nextCounter(ZQPreference::defaults().stringForKey(*prefKey_)), *prefKey_);
}
