// The custom cell: the named view at the row's left edge.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCustomSectionCell.h"

#include <QHBoxLayout>

#include "Business/Preference/View/Support/ZQPreferenceClassLookup.h"

void ZQPreferenceCustomSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row || !row->customContentViewClass) return;
  hosted_ = ZQPreferenceClassLookup::makeView(*row->customContentViewClass);
  if (!hosted_) return;
  hosted_->setParent(this);
  controls()->addWidget(hosted_, 0, Qt::AlignLeft | Qt::AlignTop);
  controls()->addStretch(1);
}
