#include "Business/Player/Boxes/DLNA/View/ZQPlayerDLNAProjectionCellView.h"

#include <QMouseEvent>
#include <QPainter>

#include "Business/Player/Boxes/DLNA/ZQPlayerDMSText.h"
#include "Foundation/UIKit/Label/ZQLabel.h"

ZQPlayerDLNAProjectionCellView::ZQPlayerDLNAProjectionCellView(QWidget* parent) : QWidget(parent) { setupUI(); }

void ZQPlayerDLNAProjectionCellView::setupUI() {
  setFixedHeight(kRowHeight);
  name_ = new ZQLabel(this);
  name_->setFont(ZQUIKitStyle::systemFont(12));
  name_->setGeometry(10, 4, 200, kRowHeight - 8);
  status_ = new ZQLabel(this);
  status_->setText(zqDMSText("boxes.tool.dlna.dms.statusMessage"));  // "当前已连接"
  status_->setFont(ZQUIKitStyle::systemFont(12));
  status_->setTextColor(ZQUIKitStyle::colorFromHex("#208EFF"));
  status_->setGeometry(214, 4, 140, kRowHeight - 8);
  status_->hide();
  // Clicks land on the row, not on its labels.
  name_->setAttribute(Qt::WA_TransparentForMouseEvents);
  status_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZQPlayerDLNAProjectionCellView::update(const Corvex::DMRInfo& info, bool isSelected, bool isConnected) {
  selected_ = isSelected;
  name_->setText(QString::fromStdString(info.dmrName.value_or("")));
  // A name cut at the row's end shows whole in the row's tool tip.
  const QString tip = name_->isTruncated() ? name_->stringValue() : QString();
  name_->setToolTip(tip);
  setToolTip(tip);
  name_->setTextColor(ZQUIKitStyle::colorFromHex(isSelected ? "#208EFF" : "#828282"));
  status_->setVisible(isConnected);
  QWidget::update();
}

void ZQPlayerDLNAProjectionCellView::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter painter(this);
  painter.fillRect(rect(), ZQUIKitStyle::colorFromHex("#4DD8D8D8"));
}

void ZQPlayerDLNAProjectionCellView::onMouseUpWith(int clickCount) {
  if (clickCount == 1) onButtonClick();
  if (clickCount == 2) onDoubleClick();
}

void ZQPlayerDLNAProjectionCellView::onButtonClick() {
  if (event) event->onTabRowClick(uuid);
}

void ZQPlayerDLNAProjectionCellView::onDoubleClick() {
  if (event) event->onTabRowDoubleClick(uuid);
}

void ZQPlayerDLNAProjectionCellView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) onMouseUpWith(1);
}

void ZQPlayerDLNAProjectionCellView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) onMouseUpWith(2);
}
