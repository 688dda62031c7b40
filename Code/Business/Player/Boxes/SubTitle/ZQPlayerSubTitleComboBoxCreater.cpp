#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleComboBoxCreater.h"

#include <QComboBox>

#include "Platform/Resources/LocalizedStrings.h"

ZQPlayerSubTitleComboBoxCreater::ZQPlayerSubTitleComboBoxCreater(QObject* parent)
    : QObject(parent), comboBox_(new QComboBox) {
  comboBox_->setEditable(false);
  connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { selectionDidChange(index); });
}

ZQPlayerSubTitleComboBoxCreater::~ZQPlayerSubTitleComboBoxCreater() {
  if (comboBox_ && !comboBox_->parent()) delete comboBox_;
}

QString ZQPlayerSubTitleComboBoxCreater::lastPathComponent(const QString& text) {
  const int slash = text.lastIndexOf('/');
  return slash < 0 ? text : text.mid(slash + 1);
}

QString ZQPlayerSubTitleComboBoxCreater::objectValueForItemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) return QString();
  return lastPathComponent(subtitles_[static_cast<size_t>(index)]);
}

int ZQPlayerSubTitleComboBoxCreater::indexOfItemWithStringValue(const QString&) const {
  if (!selectedSubtitle_) return 0;
  for (int i = 0; i < numberOfItems(); ++i)
    if (subtitles_[static_cast<size_t>(i)] == *selectedSubtitle_) return i;
  return 0;
}

void ZQPlayerSubTitleComboBoxCreater::reload(const std::vector<std::string>& titles,
                                             const std::optional<std::string>& selected) {
  const QString unselect = QString::fromStdString(zq::platform::localizedString("boxes.subtitle.unselect", "boxes.subtitle.unselect"));
  subtitles_.clear();
  subtitles_.push_back(unselect);
  for (const auto& title : titles) subtitles_.push_back(QString::fromStdString(title));
  selectedSubtitle_ = selected && !selected->empty() ? QString::fromStdString(*selected) : unselect;
  if (!comboBox_) return;
  reloading_ = true;
  comboBox_->clear();
  for (int i = 0; i < numberOfItems(); ++i) comboBox_->addItem(objectValueForItemAtIndex(i));
  // Every equal entry is selected in turn, so the last of them stays selected.
  int chosen = -1;
  for (int i = 0; i < numberOfItems(); ++i)
    if (subtitles_[static_cast<size_t>(i)] == *selectedSubtitle_) chosen = i;
  comboBox_->setCurrentIndex(chosen);
  reloading_ = false;
}

void ZQPlayerSubTitleComboBoxCreater::selectionDidChange(int index) {
  if (reloading_ || index < 0 || index >= numberOfItems()) return;
  const QString& entry = subtitles_[static_cast<size_t>(index)];
  if (selectedSubtitle_ && entry == *selectedSubtitle_) return;
  if (delegate) delegate->didSelectSubtitle(entry);
}
