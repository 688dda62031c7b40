// The playlist's sort box.
#include "Business/Player/Boxes/PlaySort/ZQPlayerPlaySortBox.h"

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerPlaySortBoxEvent.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerPlaySortBox::~ZQPlayerPlaySortBox() {
  releasePopover();
  if (viewController_) {
    viewController_->delegate = nullptr;
    delete viewController_.data();
  }
}

void ZQPlayerPlaySortBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  viewController_ = new ZQPlayerPlayListSortViewController();
  viewController_->delegate = this;
  registerRole<ZQPlayerPlaySortBoxInterface>();
}

void ZQPlayerPlaySortBox::addSortButton(QWidget* container,
                                        const std::function<void(QWidget* button)>& makeConstraints) {
  if (!container) return;
  auto* button = new ZQButton(container);
  const QImage icon = zqPlayerImageNamed("playlist_sort_icon");
  if (icon.isNull()) {
    button->setTitle(QStringLiteral("⇅"));
  } else {
    button->setImage(icon, ZQButton::kStateOn);
  }
  button->setState(ZQButton::kStateOn);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(ZQUIKitStyle::localized("boxes.playlist.sortType.tip", "Sort"));
  std::weak_ptr<ZQPlayerBaseBox> weak = weak_from_this();
  button->addTarget(button, [weak](ZQButton* sender) {
    if (auto self = std::dynamic_pointer_cast<ZQPlayerPlaySortBox>(weak.lock())) self->sortButtonActionWithSender(sender);
  });
  button->show();
  if (makeConstraints) makeConstraints(button);
}

std::optional<ZQPlayListSortType> ZQPlayerPlaySortBox::sortType() const {
  return viewController_ ? viewController_->sortType() : std::nullopt;
}

std::optional<ZQPlayListSortIncreaseDecreaseType> ZQPlayerPlaySortBox::sortIncreaseDecreaseType() const {
  return viewController_ ? viewController_->sortIncreaseDecreaseType() : std::nullopt;
}

void ZQPlayerPlaySortBox::sortButtonActionWithSender(ZQButton* sender) {
  if (!viewController_) return;
  releasePopover();
  sortPopover_ = ZQPopover::createWithController(viewController_);
  viewController_->show();
  sortPopover_->show(sender, ZQRectEdge::maxY);
}

void ZQPlayerPlaySortBox::sortViewControllerDidSelect() { applySort(); }

void ZQPlayerPlaySortBox::applySort() {
  if (sortPopover_) sortPopover_->hide();
  ZQDelegateManager::notify<ZQPlayerPlaySortBoxEvent>(id(), [](ZQPlayerPlaySortBoxEvent& listener) {
    listener.playListSortDidChange();
  });
}

void ZQPlayerPlaySortBox::releasePopover() {
  if (!sortPopover_) return;
  if (viewController_ && viewController_->parent() == sortPopover_) {
    viewController_->hide();
    viewController_->setParent(nullptr);
  }
  sortPopover_->hide();
  sortPopover_->deleteLater();
  sortPopover_ = nullptr;
}
