// The colour cell: the stored colour in the swatch and the write of a picked one.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceColorSectionCell.h"

#include <QHBoxLayout>
#include <QPointer>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/Util/Extensions/ColorExtension.h"

ZQPreferenceColorSectionCell::ZQPreferenceColorSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent), title_(ZQPreferenceViewSupport::makeLabel()), colorWell_(new ZQColorWell(this)) {
  title_->setParent(this);
  colorWell_->setFixedSize(40, 18);
  colorWell_->setAction([this](ZQColorWell* sender) { onColorWellAction(sender); });
  controls()->addWidget(title_, 0, Qt::AlignVCenter);
  controls()->addSpacing(10);
  controls()->addWidget(colorWell_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
}

ZQPreferenceColorSectionCell::~ZQPreferenceColorSectionCell() {
  listener_.reset();
  colorWell_->setAction(nullptr);
}

void ZQPreferenceColorSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row->name));
  if (!row->key) return;
  key_ = row->key;
  showStoredValue();
  QPointer<ZQPreferenceColorSectionCell> self(this);
  listener_ = ZQPreferenceKeyListener::observe(*key_, [self](const auto&, const std::string& key) {
    if (self) self->valueDidChange(key);
  });
}

void ZQPreferenceColorSectionCell::showStoredValue() {
  const auto stored = ZQPreference::defaults().stringForKey(*key_);
  if (!stored) return;  // nothing stored: the swatch keeps its colour
  colorWell_->setColor(ColorExtension::color(*stored).value_or(QColor(Qt::white)));
}

void ZQPreferenceColorSectionCell::valueDidChange(const std::string& key) {
  if (key_ && *key_ == key) showStoredValue();
}

void ZQPreferenceColorSectionCell::onColorWellAction(ZQColorWell* sender) {
  if (!key_ || !sender) return;
  ZQPreference::setValue(ColorExtension::hexString(sender->color()).value_or(std::string()), *key_);
  // A refused colour gives way to the stored one.
  showStoredValue();
}
