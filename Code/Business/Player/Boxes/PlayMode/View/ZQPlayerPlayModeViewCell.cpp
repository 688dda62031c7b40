// The play-mode row's layout: icon 11 from the left, name 6 right of it, both centred.
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewCell.h"

#include <algorithm>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerPlayModeViewCell::ZQPlayerPlayModeViewCell(QWidget* parent) : QWidget(parent) {
  setObjectName(kIdentifier);
  modeIcon = new ZQImageView(this);
  titleLabel = new ZQLabel(this);
  titleLabel->setFont(ZQUIKitStyle::systemFont(12));
  titleLabel->setTextColor(ZQUIKitStyle::white(0.9));
  titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Clicks belong to the row, which selects the mode.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  layoutContent();
}

void ZQPlayerPlayModeViewCell::resizeEvent(QResizeEvent*) { layoutContent(); }

void ZQPlayerPlayModeViewCell::layoutContent() {
  const int h = height();
  modeIcon->setGeometry(kIconLeft, (h - kIconSize) / 2, kIconSize, kIconSize);
  const int titleLeft = kIconLeft + kIconSize + kTitleGap;
  const int titleHeight = std::max(titleLabel->sizeHint().height(), 1);
  titleLabel->setGeometry(titleLeft, (h - titleHeight) / 2, std::max(0, width() - titleLeft), titleHeight);
}
