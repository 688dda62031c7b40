// The header strip's look and its two toggle buttons.
#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderView.h"

#include <QPixmap>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {

ZQButton* makeToggle(QWidget* parent, const char* off, const char* on, const char* tipKey) {
  auto* button = new ZQButton(parent);
  button->setImage(zqPlayerImageNamed(off), ZQButton::kStateOff);
  button->setImage(zqPlayerImageNamed(on), ZQButton::kStateOn);
  button->setState(ZQButton::kStateOff);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(ZQUIKitStyle::localized(tipKey, ""));
  return button;
}

void flip(ZQButton* button) {
  button->setState(button->state() == ZQButton::kStateOff ? ZQButton::kStateOn : ZQButton::kStateOff);
}

}  // namespace

ZQPlayerControlHeaderView::ZQPlayerControlHeaderView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  backgroundView_ = new QLabel(this);
  backgroundView_->setPixmap(QPixmap::fromImage(zqPlayerImageNamed("control_header_bg")));
  backgroundView_->setScaledContents(true);  // stretched along both axes
  backgroundView_->setAttribute(Qt::WA_TransparentForMouseEvents);

  inPrivateBtn_ = makeToggle(this, "in_private_disable", "in_private_enable", "boxes.control.inprivate");
  inPrivateBtn_->addTarget(this, [this](ZQButton* sender) { inPrivateButtonClicked(sender); });
  stayTopButton_ = makeToggle(this, "stay_top_disable", "stay_top_enable", "boxes.control.stayOnTop.tip");
  stayTopButton_->addTarget(this, [this](ZQButton* sender) { stayTopButtonClicked(sender); });
  stayTopButton_->hide();
}

void ZQPlayerControlHeaderView::resizeEvent(QResizeEvent*) {
  backgroundView_->setGeometry(rect());
  // Private mode 5 in from the right edge and 3 down; stay on top 5 left of it, 2.5 higher.
  const QRect privateRect(width() - 5 - 22, 3, 22, 22);
  inPrivateBtn_->setGeometry(privateRect);
  stayTopButton_->setGeometry(QRect(privateRect.left() - 5 - 24, 1, 24, 24));
}

void ZQPlayerControlHeaderView::inPrivateButtonClicked(ZQButton* sender) {
  flip(sender);
  if (delegate) delegate->headerViewDidChangePrivateMode(sender->state() != ZQButton::kStateOff);
}

void ZQPlayerControlHeaderView::stayTopButtonClicked(ZQButton* sender) {
  flip(sender);
  if (delegate) delegate->headerViewDidChangeStayOnTop(sender->state() != ZQButton::kStateOff);
}
