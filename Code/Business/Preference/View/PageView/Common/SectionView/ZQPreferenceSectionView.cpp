// The section view: title column and cell column.
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceSectionView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceViewHelper.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
constexpr int kInset = 20;
constexpr int kTitleColumn = 100;
constexpr int kCellSpacing = 10;
}  // namespace

ZQPreferenceSectionView::ZQPreferenceSectionView(QWidget* parent)
    : QWidget(parent), title_(ZQPreferenceViewSupport::makeLabel()), info_(new QWidget(this)), infoLayout_(new QVBoxLayout(info_)) {
  title_->setParent(this);
  title_->setFont(ZQUIKitStyle::systemFont(13, true));
  // A title longer than its column wraps inside it rather than running under the cells.
  title_->setFixedWidth(kTitleColumn - 4);
  title_->setMaximumNumberOfLines(0);
  title_->setLineBreakMode(ZQLineBreakMode::WordWrapping);
  infoLayout_->setContentsMargins(0, 0, 0, 0);
  infoLayout_->setSpacing(kCellSpacing);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, 0, kInset);
  row->setSpacing(0);
  row->addWidget(title_, 0, Qt::AlignTop);
  row->addSpacing(4);
  row->addWidget(info_, 1, Qt::AlignTop);
}

void ZQPreferenceSectionView::setup(const std::shared_ptr<ZQPreferenceInfo>& section) {
  title_->setStringValue(ZQPreferenceViewSupport::localized(section ? section->title : std::nullopt));
  if (!section || !section->views || section->views->empty()) return;
  for (const auto& row : *section->views) {
    ZQPreferenceBaseSectionCell* cell = ZQPreferenceViewHelper::cellClass(row ? row->type : std::nullopt);
    if (!cell) continue;  // a row without a cell leaves no gap
    cell->setup(row);
    // Named by its preference key, so the row can be found from outside.
    if (row && row->key) cell->setObjectName(QString::fromStdString(*row->key));
    infoLayout_->addWidget(cell, 0, Qt::AlignLeft);
    cells_.push_back(cell);
  }
}
