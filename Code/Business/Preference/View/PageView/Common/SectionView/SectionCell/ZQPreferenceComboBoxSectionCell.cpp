// The combo-box cell: the item source, the stored text shown and the write of a choice.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxSectionCell.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFontMatch.h"
#include "Business/Preference/View/Support/ZQPreferenceClassLookup.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/ComboBox/ZQSimpleComboBoxCreater.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPreferenceComboBoxSectionCell::ZQPreferenceComboBoxSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent),
      title_(ZQPreferenceViewSupport::makeLabel()),
      comboBoxCreater_(new ZQSimpleComboBoxCreater(this)) {
  title_->setParent(this);
  QComboBox* box = comboBoxCreater_->comboBox();
  box->setParent(this);
  box->setFont(ZQUIKitStyle::systemFont(13));
  box->setMinimumWidth(100);
  box->setFixedHeight(24);
  QPointer<ZQPreferenceComboBoxSectionCell> self(this);
  comboBoxCreater_->didSelectedItemBlock = [self](const QString& item) {
    if (self) self->onComboBoxSelectedItem(item);
  };
  controls()->addWidget(title_, 0, Qt::AlignVCenter);
  controls()->addSpacing(10);
  controls()->addWidget(box, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
}

ZQPreferenceComboBoxSectionCell::~ZQPreferenceComboBoxSectionCell() { listener_.reset(); }

void ZQPreferenceComboBoxSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  key_ = row->key;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row->name));
  if (row->comboBoxDataSourceClassName) {
    if (auto source = ZQPreferenceClassLookup::makeDataSource(*row->comboBoxDataSourceClassName)) {
      itemList_ = source->itemList();
    }
    showsDrawnFamily_ = *row->comboBoxDataSourceClassName == "ZQPreferenceComboBoxFontNameDataSource";
    if (showsDrawnFamily_) comboBoxCreater_->comboBox()->setObjectName("subtitleFontName");
  }
  if (!key_) return;
  refresh();
  QPointer<ZQPreferenceComboBoxSectionCell> self(this);
  listener_ = ZQPreferenceKeyListener::observe(*key_, [self](const auto&, const std::string& key) {
    if (self) self->valueDidChange(key);
  });
}

void ZQPreferenceComboBoxSectionCell::refresh() {
  QString stored = QString::fromStdString(ZQPreference::defaults().stringForKey(*key_).value_or(std::string()));
  // A font that is not installed shows as the one that draws it; the stored name is kept.
  if (showsDrawnFamily_)
    stored = ZQPreferenceFontMatch::shownFamily(stored, itemList_, ZQPreferenceFontMatch::interfaceLanguage());
  // A stored text outside the list still shows, with no item selected.
  comboBoxCreater_->reload(itemList_, stored);
}

void ZQPreferenceComboBoxSectionCell::valueDidChange(const std::string& key) {
  if (key_ && *key_ == key) refresh();
}

void ZQPreferenceComboBoxSectionCell::onComboBoxSelectedItem(const QString& item) {
  if (!key_) return;
  ZQPreference::setValue(item.toStdString(), *key_);
  // A refused choice shows the stored text again.
  refresh();
}
