// The base cell: width limit, control row and the description line.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceBaseSectionCell.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

namespace {
constexpr const char* kDefaultInfoColor = "#ffb2b2b2";
}  // namespace

ZQPreferenceBaseSectionCell::ZQPreferenceBaseSectionCell(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), controls_(new QHBoxLayout) {
  setMaximumWidth(kMaximumWidth);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  controls_->setContentsMargins(0, 0, 0, 0);
  controls_->setSpacing(0);
  column_->addLayout(controls_);
}

ZQPreferenceBaseSectionCell::~ZQPreferenceBaseSectionCell() = default;

void ZQPreferenceBaseSectionCell::setupChildInfo(const std::shared_ptr<ZQPreferenceInfoChildData>& info) {
  if (!info) return;
  childInfo_ = ZQPreferenceViewSupport::makeLabel(12);
  childInfo_->setParent(this);
  childInfo_->setStringValue(ZQPreferenceViewSupport::localized(info->desc));
  const auto color = ZQPreferenceViewSupport::color(info->textColor ? info->textColor : std::string(kDefaultInfoColor));
  if (color) childInfo_->setTextColor(*color);
  childInfo_->setMaximumNumberOfLines(0);
  childInfo_->setLineBreakMode(ZQLineBreakMode::CharWrapping);
  childInfo_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  childInfo_->hide();  // shown only where a class places it
  setupInfoView();
}

void ZQPreferenceBaseSectionCell::placeInfoUnderControls() {
  if (!childInfo_) return;
  column_->addSpacing(2);
  column_->addWidget(childInfo_);
  childInfo_->show();
}
