// The check cell: box, title, the write and the stored value shown.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCheckSectionCell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPreferenceCheckSectionCell::ZQPreferenceCheckSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent), checkBtn_(new QCheckBox(this)), checkTitle_(new ZQButton(this)) {
  checkBtn_->setText(QString());
  checkTitle_->setCellNormalBackgroundColor(Qt::transparent);
  checkTitle_->setCellHighlightedBackgroundColor(Qt::transparent);
  checkTitle_->setColor(Qt::black, ZQButton::kCellNormalText);
  checkTitle_->setColor(Qt::black, ZQButton::kCellHighlightedText);
  checkTitle_->setTitleAlignment(Qt::AlignLeft);
  checkTitle_->setFont(ZQUIKitStyle::systemFont(13));
  checkTitle_->addTarget(this, [this](ZQButton*) { clickCheckTitle(); });
  controls()->addWidget(checkBtn_, 0, Qt::AlignVCenter);
  controls()->addWidget(checkTitle_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
  connect(checkBtn_, &QCheckBox::clicked, this, [this](bool checked) { write(checked); });
}

ZQPreferenceCheckSectionCell::~ZQPreferenceCheckSectionCell() { listener_.reset(); }

void ZQPreferenceCheckSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  checkTitle_->setTitle(" " + ZQPreferenceViewSupport::localized(row->name));
  prefKey_ = row->key.value_or(std::string());
  showStoredValue();
  // The box follows the stored value whoever changes it.
  QPointer<ZQPreferenceCheckSectionCell> self(this);
  listener_ = ZQPreferenceKeyListener::observe(prefKey_, [self](const auto&, const auto&) {
    if (self) self->showStoredValue();
  });
  setupChildInfo(row->infoChild);
}

void ZQPreferenceCheckSectionCell::clickCheckTitle() { write(!checkBtn_->isChecked()); }

void ZQPreferenceCheckSectionCell::write(bool value) {
  ZQPreference::setValue(value, prefKey_);
  // A refused write leaves the store as it was, and the box shows that again.
  showStoredValue();
}

void ZQPreferenceCheckSectionCell::showStoredValue() {
  const QSignalBlocker blocker(checkBtn_);
  checkBtn_->setChecked(ZQPreference::defaults().boolForKey(prefKey_));
}
