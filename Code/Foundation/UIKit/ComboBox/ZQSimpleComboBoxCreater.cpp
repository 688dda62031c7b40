// The simple combo-box owner: filling, selection and the report of a changed choice.
#include "Foundation/UIKit/ComboBox/ZQSimpleComboBoxCreater.h"

#include <QComboBox>

ZQSimpleComboBoxCreater::ZQSimpleComboBoxCreater(QObject* parent) : QObject(parent), comboBox_(new QComboBox) {
  comboBox_->setEditable(false);
  connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { selectionDidChange(index); });
}

ZQSimpleComboBoxCreater::~ZQSimpleComboBoxCreater() {
  // A box nobody took into a view goes with its creater.
  if (comboBox_ && !comboBox_->parent()) delete comboBox_;
}

QString ZQSimpleComboBoxCreater::objectValueForItemAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(itemList_.size())) return QString();
  return itemList_[static_cast<std::size_t>(index)];
}

int ZQSimpleComboBoxCreater::indexOfCurrentItem() const {
  if (!currentItem_) return 0;
  for (std::size_t i = 0; i < itemList_.size(); ++i) {
    if (itemList_[i] == *currentItem_) return static_cast<int>(i);
  }
  return 0;
}

void ZQSimpleComboBoxCreater::reload(const std::vector<QString>& itemList, const std::optional<QString>& currentItem) {
  itemList_ = itemList;
  currentItem_ = currentItem;
  if (!comboBox_) return;
  reloading_ = true;
  comboBox_->clear();
  for (const auto& item : itemList_) comboBox_->addItem(item);
  int selected = -1;
  for (std::size_t i = 0; i < itemList_.size(); ++i) {
    if (currentItem_ && itemList_[i] == *currentItem_) selected = static_cast<int>(i);
  }
  // A current text the list lacks (a font this machine does not have) still shows, unselected.
  comboBox_->setPlaceholderText(selected < 0 && currentItem_ ? *currentItem_ : QString());
  comboBox_->setCurrentIndex(selected);
  reloading_ = false;
}

void ZQSimpleComboBoxCreater::selectionDidChange(int index) {
  if (reloading_) return;
  if (index < 0 || index >= static_cast<int>(itemList_.size())) return;
  const QString& item = itemList_[static_cast<std::size_t>(index)];
  if (currentItem_ && *currentItem_ == item) return;
  currentItem_ = item;
  if (didSelectedItemBlock) didSelectedItemBlock(item);
}
