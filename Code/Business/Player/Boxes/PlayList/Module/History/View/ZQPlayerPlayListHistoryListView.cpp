#include "Business/Player/Boxes/PlayList/Module/History/View/ZQPlayerPlayListHistoryListView.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerPlayListHistoryListViewCell::ZQPlayerPlayListHistoryListViewCell(QWidget* parent) : QWidget(parent) {
  titleLbl_ = new ZQLabel(this);
  titleLbl_->setTextColor(ZQUIKitStyle::white(0.7));
  titleLbl_->setFont(ZQUIKitStyle::systemFont(14));
  maskBtn_ = new ZQButton(this);
  maskBtn_->setCellNormalBackgroundColor(Qt::transparent);
  maskBtn_->setCellHighlightedBackgroundColor(Qt::transparent);
  maskBtn_->addTarget(this, &ZQPlayerPlayListHistoryListViewCell::maskBtnAction);
  clearBtn_ = new ZQButton(this);
  clearBtn_->setImage(zqPlayerImageNamed("playlist_search_clear"), ZQButton::kStateOn);
  clearBtn_->addTarget(this, &ZQPlayerPlayListHistoryListViewCell::clearBtnAction);
  // Above the mask, so that removing an entry does not choose it.
  clearBtn_->raise();
}

void ZQPlayerPlayListHistoryListViewCell::setItem(const std::string& keyword) {
  currentItem = keyword;
  titleLbl_->setText(QString::fromStdString(keyword));
}

void ZQPlayerPlayListHistoryListViewCell::maskBtnAction(ZQButton*) {
  if (currentItem && delegate) delegate->cellDidChoose(*currentItem);
}

void ZQPlayerPlayListHistoryListViewCell::clearBtnAction(ZQButton*) {
  if (!currentItem) return;
  ZQPlayerPlayListHistoryManager::shared().remove(*currentItem);
  if (delegate) delegate->reloadData();
}

void ZQPlayerPlayListHistoryListViewCell::resizeEvent(QResizeEvent*) {
  const int h = height();
  const int clearSide = 14;
  clearBtn_->setGeometry(width() - 6 - clearSide, (h - clearSide) / 2, clearSide, clearSide);
  titleLbl_->setGeometry(12, (h - 18) / 2, std::max(0, clearBtn_->x() - 12), 18);
  maskBtn_->setGeometry(rect());
}

ZQPlayerPlayListHistoryListView::ZQPlayerPlayListHistoryListView(QWidget* parent) : QWidget(parent) {
  titleLbl_ = new ZQLabel(this);
  titleLbl_->setText(ZQUIKitStyle::localized("boxes.playlist.searchHistory", "boxes.playlist.searchHistory"));
  titleLbl_->setTextColor(ZQUIKitStyle::white(0.3));
  QFont titleFont = ZQUIKitStyle::systemFont(14);
  titleFont.setWeight(QFont::Medium);
  titleLbl_->setFont(titleFont);
  clearBtn_ = new ZQButton(this);
  clearBtn_->setTitle(ZQUIKitStyle::localized("boxes.playlist.searchHistoryClear", "boxes.playlist.searchHistoryClear"));
  clearBtn_->setColor(ZQUIKitStyle::white(0.7), ZQButton::kStateOn);
  clearBtn_->setFont(ZQUIKitStyle::systemFont(14));
  clearBtn_->addTarget(this, &ZQPlayerPlayListHistoryListView::clearBtnAction);
  tableContainerView_ = new QScrollArea(this);
  tableContainerView_->setFrameShape(QFrame::NoFrame);
  tableContainerView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView_->setStyleSheet("background: transparent;");
  tableView_ = new QWidget();
  tableContainerView_->setWidget(tableView_);
}

void ZQPlayerPlayListHistoryListView::reloadData() {
  for (auto& cell : cells_) delete cell.data();
  cells_.clear();
  const auto& history = ZQPlayerPlayListHistoryManager::shared().cacheList;
  const int rowHeight = static_cast<int>(historyRowHeight);
  tableView_->resize(width(), rowHeight * static_cast<int>(history.size()));
  for (std::size_t row = 0; row < history.size(); ++row) {
    auto* cell = new ZQPlayerPlayListHistoryListViewCell(tableView_);
    cell->setObjectName("ZQPlayerPlayListHistoryListViewCell");
    cell->delegate = this;
    cell->setItem(history[row]);
    cell->setGeometry(0, static_cast<int>(row) * rowHeight, width(), rowHeight);
    cell->show();
    cells_.emplace_back(cell);
  }
  const double h = (std::min<double>(static_cast<double>(history.size()), kMaxVisibleRows) + 1) * historyRowHeight;
  if (heightDidChanged) heightDidChanged(h);
}

void ZQPlayerPlayListHistoryListView::clearBtnAction(ZQButton*) {
  ZQPlayerPlayListHistoryManager::shared().cacheList.clear();
  ZQPlayerPlayListHistoryManager::shared().save();
  reloadData();
}

void ZQPlayerPlayListHistoryListView::cellDidChoose(const std::string& keyword) {
  if (didChoose) didChoose(keyword);
}

void ZQPlayerPlayListHistoryListView::resizeEvent(QResizeEvent*) {
  const int header = static_cast<int>(historyRowHeight);
  titleLbl_->setGeometry(12, header / 2 - 9, std::max(0, width() / 2), 18);
  const QSize clearSize = clearBtn_->sizeHint();
  clearBtn_->setGeometry(width() - 8 - clearSize.width(), header / 2 - clearSize.height() / 2, clearSize.width(),
                         clearSize.height());
  tableContainerView_->setGeometry(0, header, width(), std::max(0, height() - header));
  tableView_->resize(width(), tableView_->height());
  for (auto& cell : cells_) {
    if (cell) cell->resize(width(), cell->height());
  }
}

void ZQPlayerPlayListHistoryListView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 3, 3);
  painter.fillPath(path, ZQUIKitStyle::colorFromHex("#151515"));
}
