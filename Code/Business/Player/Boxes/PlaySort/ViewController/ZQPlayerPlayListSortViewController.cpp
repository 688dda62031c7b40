// The sort popover's rows and the choice.
#include "Business/Player/Boxes/PlaySort/ViewController/ZQPlayerPlayListSortViewController.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "Business/Player/Boxes/PlaySort/View/ZQPlayerPlayListSortViewCell.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"

ZQPlayerPlayListSortViewController::ZQPlayerPlayListSortViewController(QWidget* parent)
    : QWidget(parent), tableContainerView_(new QWidget(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(contentWidth(), kTableHeight);
}

int ZQPlayerPlayListSortViewController::contentWidth() {
  const double text = NSWindowUtil::maxTextWidth(ZQPlayerPlayListSortManager::shared().sortTitles(),
                                                 ZQUIKitStyle::systemFont(12));
  return std::max(130, static_cast<int>(std::ceil(text)) + 19 + 25 + 16 + 9);
}

void ZQPlayerPlayListSortViewController::loadView() {
  if (viewLoaded_) return;
  viewLoaded_ = true;
  const auto& manager = ZQPlayerPlayListSortManager::shared();
  sortType_ = manager.storedSortType();
  sortIncreaseDecreaseType_ = manager.storedSortIncreaseDecreaseType();

  tableContainerView_->setGeometry(0, 5, contentWidth(), kTableHeight - 5);
  auto* layout = new QVBoxLayout(tableContainerView_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (std::size_t row = 0; row < manager.sortTypes().size(); ++row) {
    auto* cell = new ZQPlayerPlayListSortViewCell(tableContainerView_);
    cell->onClick = [this, row] { selectRow(static_cast<int>(row)); };
    layout->addWidget(cell);
    cells_.push_back(cell);
  }
  layout->addStretch(1);
  reloadTable();
}

void ZQPlayerPlayListSortViewController::reloadTable() {
  const auto& types = ZQPlayerPlayListSortManager::shared().sortTypes();
  const bool decrease = sortIncreaseDecreaseType_ == ZQPlayListSortIncreaseDecreaseType::decrease;
  for (std::size_t row = 0; row < cells_.size() && row < types.size(); ++row) {
    cells_[row]->configure(types[row], decrease, sortType_ == types[row]);
  }
}

void ZQPlayerPlayListSortViewController::selectRow(int row) {
  const auto& manager = ZQPlayerPlayListSortManager::shared();
  if (row < 0 || static_cast<std::size_t>(row) >= manager.sortTypes().size()) return;
  const ZQPlayListSortType type = manager.sortTypes()[static_cast<std::size_t>(row)];
  if (sortType_ != type) {
    sortType_ = type;
  } else {
    // The current order chosen again turns its direction around.
    sortIncreaseDecreaseType_ = sortIncreaseDecreaseType_ == ZQPlayListSortIncreaseDecreaseType::increase
                                    ? ZQPlayListSortIncreaseDecreaseType::decrease
                                    : ZQPlayListSortIncreaseDecreaseType::increase;
  }
  reloadTable();
  ZQPlayerPlayListSortManager::shared().saveSortType(*sortType_);
  ZQPlayerPlayListSortManager::shared().saveSortIncreaseDecreaseType(
      sortIncreaseDecreaseType_.value_or(ZQPlayListSortIncreaseDecreaseType::increase));
  if (delegate) delegate->sortViewControllerDidSelect();
}

void ZQPlayerPlayListSortViewController::showEvent(QShowEvent* event) {
  loadView();
  QWidget::showEvent(event);
}

void ZQPlayerPlayListSortViewController::paintEvent(QPaintEvent*) {
  // The popover's tint behind the rows.
  QPainter p(this);
  p.fillRect(rect(), ZQUIKitStyle::black(0.4));
}
