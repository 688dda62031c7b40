// The right-side panel's content views: registration, one shown view, slides and stored widths.
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Foundation/UIKit/Input/ZQInputOwnership.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace Rules = ZQPlayerRightSideRules;

namespace {
constexpr const char* kTag = "RightSideContainerManager";
}

ZQPlayerRightSideContainerManager::~ZQPlayerRightSideContainerManager() {
  // What never joined a window is still ours; the rest belongs to its Qt parent.
  for (auto& widget : adopted_) {
    if (widget && !widget->parentWidget()) delete widget.data();
  }
  if (entranceButton_ && !entranceButton_->parentWidget()) delete entranceButton_.data();
  if (downloadButton_ && !downloadButton_->parentWidget()) delete downloadButton_.data();
}

QWidget* ZQPlayerRightSideContainerManager::widgetOf(ZQPlayerRightSideContentViewProtocol* view) {
  return dynamic_cast<QWidget*>(view);
}

ZQPlayerRightSideContentViewProtocol* ZQPlayerRightSideContainerManager::contentOf(QWidget* widget) {
  return dynamic_cast<ZQPlayerRightSideContentViewProtocol*>(widget);
}

ZQPlayerRightSideContentViewProtocol* ZQPlayerRightSideContainerManager::contentView(const std::string& identifier) const {
  auto it = contentViewMap_.find(identifier);
  return it == contentViewMap_.end() ? nullptr : contentOf(it->second.data());
}

ZQPlayerRightSideConstraint* ZQPlayerRightSideContainerManager::rightConstraint() const {
  return rightConstraint_.data();
}

ZQPlayerRightSideContentViewProtocol* ZQPlayerRightSideContainerManager::currentContentView() const {
  return contentOf(currentContentView_.data());
}

void ZQPlayerRightSideContainerManager::enterContentView(ZQPlayerRightSideContentViewProtocol* view) {
  QWidget* widget = widgetOf(view);
  if (!widget) {
    ZQLog::log(2, kTag, "content view refused: only widgets can be shown in the panel");
    return;
  }
  if (!widget->parentWidget()) {
    bool known = false;
    for (auto& w : adopted_) known = known || w == widget;
    if (!known) adopted_.emplace_back(widget);
  }
  contentViewMap_[view->viewIdentifier()] = widget;
}

std::optional<std::string> ZQPlayerRightSideContainerManager::windowId() const {
  auto manager = boxManager.lock();
  return manager ? manager->id() : std::nullopt;
}

QWidget* ZQPlayerRightSideContainerManager::flipLayer() const {
  auto ui = UIManager.lock();
  return ui ? static_cast<QWidget*>(ui->flipLayout.data()) : nullptr;
}

void ZQPlayerRightSideContainerManager::show(ZQPlayerRightSideContentViewProtocol* view, bool animated) {
  QWidget* flip = flipLayer();
  if (!flip) return;
  QWidget* widget = widgetOf(view);
  if (!widget) {
    ZQLog::log(2, kTag, "content view refused: only widgets can be shown in the panel");
    return;
  }
  if (widget == currentContentView_) return;
  if (auto* shown = currentContentView()) hide(shown, animated);

  currentContentView_ = widget;
  // Clicks and the wheel inside the panel are the panel's, not the video's.
  ZQInputOwnership::claim(widget);
  restoreSavedWidth();
  clampAndStoreWidth();

  if (widget->parentWidget() != flip) {
    contentViewMap_[view->viewIdentifier()] = widget;
    widget->setParent(flip);
  }
  widget->show();

  // The view's constraints are made anew; a slide still running on the old ones ends first.
  for (auto* old : widget->findChildren<ZQPlayerRightSideConstraint*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->interruptSlide();
    delete old;
  }
  const double width = view->viewWidth();
  rightConstraint_ = new ZQPlayerRightSideConstraint(widget, flip, width, width);

  if (view->associateWithContainerEntrance()) updateButtonsLayout(true);

  rightConstraint_->setConstant(width);
  std::weak_ptr<ZQPlayerRightSideContainerManager> weakSelf = weak_from_this();
  QPointer<QWidget> shownWidget(widget);
  if (animated) {
    rightConstraint_->animateConstant(0, ZQPlayerRightSideSlide::Timing::EaseIn, [weakSelf, shownWidget] {
      if (auto self = weakSelf.lock()) self->finishShow(shownWidget);
    });
  } else {
    rightConstraint_->setConstant(0);
    finishShow(shownWidget);
  }
  scheduleDisablePauseBySingleClick(true);
}

void ZQPlayerRightSideContainerManager::finishShow(const QPointer<QWidget>& widget) {
  auto* view = contentOf(widget.data());
  if (!view) return;
  view->setIsShowing(true);
  view->contentViewDidShow();
  if (view->associateWithContainerEntrance()) {
    updateEntranceButtons(true);
    updateButtonsLayout(true);
  }
}

void ZQPlayerRightSideContainerManager::hide(ZQPlayerRightSideContentViewProtocol* view, bool animated) {
  QWidget* widget = widgetOf(view);
  if (!widget || widget != currentContentView_) return;
  currentContentView_ = nullptr;
  // Keys typed from now on are the player's, not the leaving panel's (its search field's).
  ZQFirstResponder::giveBackFocus(widget);
  if (view->associateWithContainerEntrance()) updateEntranceButtons(false);
  if (rightConstraint_) rightConstraint_->setConstant(0);

  std::weak_ptr<ZQPlayerRightSideContainerManager> weakSelf = weak_from_this();
  QPointer<QWidget> hiddenWidget(widget);
  if (animated && rightConstraint_) {
    rightConstraint_->animateConstant(view->viewWidth(), ZQPlayerRightSideSlide::Timing::EaseOut,
                                      [weakSelf, hiddenWidget] {
                                        if (auto self = weakSelf.lock()) self->finishHide(hiddenWidget);
                                      });
  } else {
    if (rightConstraint_) rightConstraint_->setConstant(view->viewWidth());
    finishHide(hiddenWidget);
  }
  scheduleDisablePauseBySingleClick(false);
}

void ZQPlayerRightSideContainerManager::finishHide(const QPointer<QWidget>& widget) {
  auto* view = contentOf(widget.data());
  if (!view) return;
  // Out of sight it also leaves the focus chain, from which a window that becomes active again
  // would pick its search field.
  if (widget != currentContentView_) widget->hide();
  view->setIsShowing(false);
  view->contentViewDidHide();
  if (view->associateWithContainerEntrance()) updateButtonsLayout(false);
}

void ZQPlayerRightSideContainerManager::restoreSavedWidth() {
  auto* view = currentContentView();
  if (!view) return;
  const double stored = ZQPreference::defaults().doubleForKey(Rules::widthKey(view->viewIdentifier()));
  if (stored > 0 && view->isResizable()) view->setViewWidth(stored);
}

void ZQPlayerRightSideContainerManager::clampAndStoreWidth() {
  auto* view = currentContentView();
  const auto id = windowId();
  if (!view || !id) return;
  auto windows = ZQDelegateManager::delegates<ZQPlayerWindowInterface>(id);
  if (!windows) return;
  for (auto& window : *windows) {
    view->setViewWidth(Rules::clampOnShow(view->viewWidth(), window->windowFrame().width()));
    ZQPreference::setValue(view->viewWidth(), Rules::widthKey(view->viewIdentifier()));
  }
}

void ZQPlayerRightSideContainerManager::scheduleDisablePauseBySingleClick(bool disable) {
  const auto id = windowId();
  if (!id) return;
  auto boxes = ZQDelegateManager::delegates<ZQPlayerControlViewBoxInterface>(id);
  if (!boxes) return;
  for (auto& box : *boxes) {
    std::weak_ptr<ZQPlayerControlViewBoxInterface> weakBox = box;
    zq::platform::DispatchQueue::main()->asyncAfter(Rules::kPauseClickGuardDelay, [weakBox, disable] {
      if (auto alive = weakBox.lock()) alive->setDisablePauseBySingleClick(disable);
    });
  }
}

void ZQPlayerRightSideContainerManager::setWindowsMovableByDragging(bool movable) {
  const auto id = windowId();
  if (!id) return;
  auto windows = ZQDelegateManager::delegates<ZQPlayerWindowInterface>(id);
  if (!windows) return;
  for (auto& window : *windows) window->setEnableMovableByDragging(movable);
}
