// A row of the sort popover.
#include "Business/Player/Boxes/PlaySort/View/ZQPlayerPlayListSortViewCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerPlayListSortViewCell::ZQPlayerPlayListSortViewCell(QWidget* parent)
    : QWidget(parent), titleLabel_(new ZQLabel(this)), icon_(new QLabel(this)) {
  setFixedHeight(30);
  titleLabel_->setTextColor(ZQUIKitStyle::white(0.9));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 0, 9, 0);
  layout->setSpacing(4);
  layout->addWidget(titleLabel_, 1, Qt::AlignVCenter);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  icon_->hide();
}

void ZQPlayerPlayListSortViewCell::configure(ZQPlayListSortType sortType, bool decrease, bool selected) {
  selected_ = selected;
  titleLabel_->setText(QString::fromStdString(ZQPlayerPlayListSortManager::shared().title(sortType)));
  const QImage image = zqPlayerImageNamed(decrease ? "playlist_sort_decrease" : "playlist_sort_increase");
  if (image.isNull()) {
    // Without the arrow images the direction shows as a text arrow.
    icon_->setText(decrease ? QStringLiteral("↓") : QStringLiteral("↑"));
    icon_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,230);"));
  } else {
    icon_->setPixmap(QPixmap::fromImage(image));
  }
  icon_->setVisible(selected);
  update();
}

void ZQPlayerPlayListSortViewCell::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter p(this);
  p.fillRect(rect(), ZQUIKitStyle::white(0.1));
}

void ZQPlayerPlayListSortViewCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
}
