#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerFolderPlayListHeaderViewCell.h"

#include <cmath>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerFolderPlayListHeaderViewCell::ZQPlayerFolderPlayListHeaderViewCell(QWidget* parent) : QWidget(parent) {
  expandedIcon_ = new ZQImageView(this);
  expandedIcon_->setImage(zqPlayerImageNamed(expandedIconName_));
  titleLbl_ = new ZQLabel(this);
  countLbl_ = new ZQLabel(this);
  QFont font = ZQUIKitStyle::systemFont(13);
  font.setWeight(QFont::DemiBold);
  for (ZQLabel* label : {titleLbl_, countLbl_}) {
    label->setTextColor(ZQUIKitStyle::colorFromHex("F0F0F0"));
    label->setFont(font);
  }
  maskBtn_ = new ZQButton(this);
  maskBtn_->setCellNormalBackgroundColor(Qt::transparent);
  maskBtn_->setCellHighlightedBackgroundColor(Qt::transparent);
  maskBtn_->addTarget(this, &ZQPlayerFolderPlayListHeaderViewCell::maskBtnAction);
  maskBtn_->raise();
}

void ZQPlayerFolderPlayListHeaderViewCell::update(const ZQPlayerFolderPlayListItemRef& item) {
  currentItem = item;
  if (!item) return;
  expandedIconName_ = item->isExpanded ? "playlist_folder_expand" : "playlist_folder_fold";
  expandedIcon_->setImage(zqPlayerImageNamed(expandedIconName_));
  titleLbl_->setText(QString::fromStdString(item->name));
  countLbl_->setText(QString::asprintf("(%d)", static_cast<int>(item->items.size())));
  resizeEvent(nullptr);
}

void ZQPlayerFolderPlayListHeaderViewCell::maskBtnAction(ZQButton*) {
  // The panel inverts the group and redraws; the row changes nothing itself.
  if (delegate) delegate->folderHeaderViewCellDidClick(currentItem);
}

void ZQPlayerFolderPlayListHeaderViewCell::resizeEvent(QResizeEvent*) {
  const int h = height();
  const QSize iconSize = expandedIcon_->image().isNull() ? QSize(12, 12) : expandedIcon_->image().size();
  expandedIcon_->setGeometry(16, (h - iconSize.height()) / 2, iconSize.width(), iconSize.height());
  const int titleLeft = expandedIcon_->geometry().right() + 1 + 8;
  const int countWidth = countLbl_->sizeHint().width();
  // The name gives way first; the count keeps its width.
  const int titleWidth = std::max(0, std::min(titleLbl_->sizeHint().width(), width() - 16 - countWidth - titleLeft));
  titleLbl_->setGeometry(titleLeft, (h - 18) / 2, titleWidth, 18);
  countLbl_->setGeometry(titleLeft + titleWidth, (h - 18) / 2, countWidth, 18);
  maskBtn_->setGeometry(rect());
}
