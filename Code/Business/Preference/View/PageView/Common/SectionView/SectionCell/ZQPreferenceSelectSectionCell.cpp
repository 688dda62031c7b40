// The select cell: options, the stored choice and the write of a new one.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSelectSectionCell.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPreferenceSelectSectionCell::ZQPreferenceSelectSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent), title_(ZQPreferenceViewSupport::makeLabel()), popUpButton_(new QComboBox(this)) {
  title_->setParent(this);
  popUpButton_->setFont(ZQUIKitStyle::systemFont(13));
  popUpButton_->setEditable(false);
  controls()->addWidget(title_, 0, Qt::AlignVCenter);
  controls()->addSpacing(10);
  controls()->addWidget(popUpButton_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
  connect(popUpButton_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { onItemClick(index); });
}

void ZQPreferenceSelectSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  optionData_ = row;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row ? row->name : std::nullopt));
  reloadOptions(row && row->selectChild ? *row->selectChild : std::vector<std::shared_ptr<ZQPreferenceSelectChildData>>());
  if (row) setupChildInfo(row->infoChild);
}

void ZQPreferenceSelectSectionCell::reloadOptions(const std::vector<std::shared_ptr<ZQPreferenceSelectChildData>>& options) {
  if (!optionData_ || !optionData_->key) return;
  const std::optional<std::string> current = ZQPreference::defaults().stringForKey(*optionData_->key);
  const QSignalBlocker blocker(popUpButton_);
  popUpButton_->clear();
  for (std::size_t i = 0; i < options.size(); ++i) {
    const auto& option = options[i];
    popUpButton_->addItem(ZQPreferenceViewSupport::localized(option ? option->name : std::nullopt));
    const std::optional<std::string> value = option ? option->value : std::nullopt;
    // With several matching options the last one stays selected.
    if (value == current) popUpButton_->setCurrentIndex(static_cast<int>(i));
  }
}

void ZQPreferenceSelectSectionCell::onItemClick(int index) {
  if (!optionData_ || !optionData_->selectChild || !optionData_->key) return;
  const auto& options = *optionData_->selectChild;
  if (index < 0 || index >= static_cast<int>(options.size())) return;
  const auto& option = options[static_cast<std::size_t>(index)];
  if (!option || !option->value) return;
  ZQPreference::setValue(*option->value, *optionData_->key);
  // A refused choice shows the stored option again.
  if (ZQPreference::defaults().stringForKey(*optionData_->key) != option->value) reloadOptions(options);
}
