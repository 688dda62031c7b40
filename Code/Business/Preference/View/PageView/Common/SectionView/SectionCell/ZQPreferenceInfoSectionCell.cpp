// The info cell: wrapped title, the panel of child rows, or the description.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceInfoSectionCell.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceViewHelper.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

namespace {

// The light grey rounded panel behind the child rows.
class ChildBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xDA, 0xDA, 0xDA));
    painter.drawRoundedRect(rect(), 3, 3);
  }
};

}  // namespace

ZQPreferenceInfoSectionCell::ZQPreferenceInfoSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent), title_(ZQPreferenceViewSupport::makeLabel()) {
  title_->setParent(this);
  title_->setMaximumNumberOfLines(0);
  title_->setLineBreakMode(ZQLineBreakMode::CharWrapping);
  title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  controls()->addWidget(title_, 1);
}

void ZQPreferenceInfoSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row->name));
  const auto color = ZQPreferenceViewSupport::color(row->textColor ? row->textColor : std::string("#ff000000"));
  if (color) title_->setTextColor(*color);
  setupChildren(row->child);
  setupChildInfo(row->infoChild);
}

void ZQPreferenceInfoSectionCell::setupChildren(
    const std::optional<std::vector<std::shared_ptr<ZQPreferenceViewData>>>& children) {
  if (!children || children->empty()) return;  // a plain info row is exactly its title
  childBg_ = new ChildBackground(this);
  childBg_->setMinimumWidth(300);
  childBg_->setMaximumWidth(kMaximumWidth);
  auto* inside = new QVBoxLayout(childBg_);
  inside->setContentsMargins(10, 10, 10, 10);
  inside->setSpacing(10);
  for (const auto& child : *children) {
    ZQPreferenceBaseSectionCell* cell = ZQPreferenceViewHelper::cellClass(child ? child->type : std::nullopt);
    if (!cell) continue;  // the remaining children close up
    cell->setup(child);
    inside->addWidget(cell);
  }
  column()->addSpacing(5);
  column()->addWidget(childBg_, 0, Qt::AlignLeft);
}

std::vector<ZQPreferenceBaseSectionCell*> ZQPreferenceInfoSectionCell::childCells() const {
  std::vector<ZQPreferenceBaseSectionCell*> cells;
  if (!childBg_) return cells;
  for (auto* cell : childBg_->findChildren<ZQPreferenceBaseSectionCell*>(QString(), Qt::FindDirectChildrenOnly)) {
    cells.push_back(cell);
  }
  return cells;
}

void ZQPreferenceInfoSectionCell::setupInfoView() {
  // With child rows the description has no place and stays hidden.
  if (childBg_) return;
  placeInfoUnderControls();
}
