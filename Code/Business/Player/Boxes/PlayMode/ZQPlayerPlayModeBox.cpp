// The mode button, the mode popover and the choice.
#include "Business/Player/Boxes/PlayMode/ZQPlayerPlayModeBox.h"

#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewController.h"
#include "Business/Player/PlayList/Model/ZQPlayMode.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerPlayModeBox::~ZQPlayerPlayModeBox() {
  // The popover is a window of its own, with no parent to free it; buttons belong to the caller.
  if (popover_) popover_->deleteLater();
}

void ZQPlayerPlayModeBox::init(const ZQPlayerBoxParameters& parameters) {
  modeBtn_.clear();
  popover_.clear();
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerPlayModeBoxInterface>();
}

ZQButton* ZQPlayerPlayModeBox::modeButton() {
  auto* button = new ZQButton;
  button->setToolTip(ZQUIKitStyle::localized("boxes.playlist.playMode.tip", ""));
  std::weak_ptr<ZQPlayerPlayModeBox> weak = std::static_pointer_cast<ZQPlayerPlayModeBox>(shared_from_this());
  button->addTarget(button, [weak](ZQButton* sender) {
    if (auto self = weak.lock()) self->modeButtonActionWithSender(sender);
  });
  // Only the newest button follows the selection.
  modeBtn_ = button;
  updateModeButtonImage();
  return button;
}

void ZQPlayerPlayModeBox::updateModeButtonImage() {
  if (!modeBtn_) return;
  auto selected = ZQPlayerPlayModeManager::shared().selectMode();
  const QImage image = selected ? zqPlayerImageNamed(selected->icon.c_str()) : QImage();
  modeBtn_->setImage(image, ZQButton::kStateOff);
  modeBtn_->setImage(image, ZQButton::kStateOn);
}

void ZQPlayerPlayModeBox::modeButtonActionWithSender(ZQButton* sender) {
  ZQLog::log(2, TAG(), "function check: modeButtonActionWithSender");
  auto* controller = new ZQPlayerPlayModeViewController;
  controller->delegate = std::static_pointer_cast<ZQPlayerPlayModeBox>(shared_from_this());
  // A new popover replaces the last one.
  if (popover_) popover_->deleteLater();
  popover_ = ZQPopover::createWithController(controller);
  popover_->show(sender, ZQRectEdge::maxY);
}

void ZQPlayerPlayModeBox::didSelectPlayMode(const ZQPlayerPlayModeInfoRef& info) {
  if (!info) return;
  ZQPlayerPlayModeManager::shared().select(info->mode);
  updateModeButtonImage();
  if (popover_) popover_->hide();
}
