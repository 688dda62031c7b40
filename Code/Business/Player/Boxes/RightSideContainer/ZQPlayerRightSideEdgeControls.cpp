// The right-side panel's edge buttons, closing on a click elsewhere and resizing by the left edge.
#include <QApplication>
#include <QMouseEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideLayouts.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideRules.h"
#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerFilpLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Input/ZQInputOwnership.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace Rules = ZQPlayerRightSideRules;

ZQButton* ZQPlayerRightSideContainerManager::makeButton(void (ZQPlayerRightSideContainerManager::*action)()) {
  auto* button = new ZQButton();
  // Image only, stretched to the button; a click does not take the keyboard from the player,
  // nor reaches the video behind it.
  ZQInputOwnership::claim(button);
  button->setFlat(true);
  button->setFocusPolicy(Qt::NoFocus);
  std::weak_ptr<ZQPlayerRightSideContainerManager> weakSelf = weak_from_this();
  button->addTarget(button, [weakSelf, action](ZQButton*) {
    if (auto self = weakSelf.lock()) ((*self).*action)();
  });
  return button;
}

ZQButton* ZQPlayerRightSideContainerManager::entranceButton() {
  if (!entranceButton_) entranceButton_ = makeButton(&ZQPlayerRightSideContainerManager::entranceButtonAction);
  return entranceButton_;
}

ZQButton* ZQPlayerRightSideContainerManager::downloadButton() {
  if (!downloadButton_) {
    downloadButton_ = makeButton(&ZQPlayerRightSideContainerManager::downloadButtonAction);
    downloadButton_->setObjectName("rightSideDownloadButton");
  }
  return downloadButton_;
}

void ZQPlayerRightSideContainerManager::setup() {
  QWidget* flip = flipLayer();
  if (!flip) return;
  for (ZQButton* button : {entranceButton(), downloadButton()}) {
    const bool hidden = button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide);
    button->setParent(flip);
    button->setVisible(!hidden);
  }
  updateEntranceButtons(false);
  // The rest position: entrance button on the controls layer's edge, download button below it.
  updateButtonsLayout(false);

  const auto id = windowId();
  if (!id) return;
  auto wakeUpBoxes = ZQDelegateManager::delegates<ZQPlayerWakeUpBoxInterface>(id);
  if (!wakeUpBoxes) return;
  for (auto& box : *wakeUpBoxes) {
    auto* table = box->wakeUpEffectViewMap();
    if (!table) continue;
    for (QWidget* button : {static_cast<QWidget*>(entranceButton()), static_cast<QWidget*>(downloadButton())}) {
      if (!table->contains(button)) table->append(button);
    }
  }
}

void ZQPlayerRightSideContainerManager::updateEntranceButtons(bool showing) {
  std::optional<std::string> identifier;
  if (auto* view = currentContentView()) identifier = view->viewIdentifier();
  const auto images = Rules::entranceImages(showing, identifier);
  auto setImage = [](ZQButton* button, const std::optional<std::string>& name) {
    if (!name) return;
    const QImage image = zqPlayerImageNamed(name->c_str());
    button->setImage(image, ZQButton::kStateOff);
    button->setImage(image, ZQButton::kStateOn);
    button->update();
  };
  setImage(entranceButton(), images.entrance);
  setImage(downloadButton(), images.download);
}

void ZQPlayerRightSideContainerManager::updateButtonsLayout(bool showing) {
  auto ui = UIManager.lock();
  QWidget* flip = flipLayer();
  QPointer<QWidget> attach = ui ? static_cast<QWidget*>(ui->attachLayout.data()) : nullptr;
  QPointer<QWidget> flipRef(flip);
  QPointer<QWidget> entrance(entranceButton());
  if (attach && flip) {
    QPointer<QWidget> view = currentContentView_;
    if (showing && view) {
      ZQPlayerRightSideButtonLayout::install(
          entrance,
          [view, attach, flipRef] {
            return Rules::entranceFollowingRect(ZQPlayerRightSideRectIn(view, flipRef),
                                                ZQPlayerRightSideRectIn(attach, flipRef));
          },
          {view, attach, flip});
    } else if (!showing) {
      ZQPlayerRightSideButtonLayout::install(
          entrance, [attach, flipRef] { return Rules::entranceRestRect(ZQPlayerRightSideRectIn(attach, flipRef)); },
          {attach, flip});
    }
  }
  ZQPlayerRightSideButtonLayout::install(
      downloadButton(),
      [entrance] { return entrance ? Rules::downloadRect(QRectF(entrance->geometry())) : QRectF(); },
      {entrance});
}

void ZQPlayerRightSideContainerManager::entranceButtonAction() { buttonAction(Rules::kPlayListIdentifier); }

void ZQPlayerRightSideContainerManager::downloadButtonAction() { buttonAction(Rules::kBTTaskListIdentifier); }

void ZQPlayerRightSideContainerManager::buttonAction(const std::string& identifier) {
  auto* registered = contentView(identifier);
  std::optional<std::string> currentIdentifier;
  if (auto* current = currentContentView()) currentIdentifier = current->viewIdentifier();
  switch (Rules::buttonAction(identifier, registered != nullptr, registered && registered->isShowing(),
                              currentIdentifier)) {
    case Rules::ButtonAction::None:
      break;
    case Rules::ButtonAction::ShowAnimated:
      show(registered, true);
      break;
    case Rules::ButtonAction::HideAnimated:
      hide(registered, true);
      break;
    case Rules::ButtonAction::ShowAtOnce:
      show(registered, false);
      break;
  }
}

void ZQPlayerRightSideContainerManager::onDownloadListChangeWithIsEmpty(bool isEmpty) {
  downloadButton()->setHidden(isEmpty);
}

namespace {
// The window a content view sits in; none while it has not joined one.
QWidget* windowOfView(QWidget* view) { return view && view->parentWidget() ? view->window() : nullptr; }

// The pointer in the window's coordinates (top left), wherever the window received the event.
QPointF locationIn(QWidget* window, const QMouseEvent& event) {
  return window ? window->mapFromGlobal(event.globalPosition()) : event.scenePosition();
}
}  // namespace

QWidget* ZQPlayerRightSideContainerManager::eventWindowOf(const QMouseEvent& event) const {
  if (QWidget* under = QApplication::topLevelAt(event.globalPosition().toPoint())) return under;
  QWidget* flip = flipLayer();
  return flip ? flip->window() : nullptr;
}

void ZQPlayerRightSideContainerManager::mouseDown(const QMouseEvent& event) { mouseDown(event, eventWindowOf(event)); }

void ZQPlayerRightSideContainerManager::mouseDown(const QMouseEvent& event, QWidget* eventWindow) {
  QPointer<QWidget> kept = currentContentView_;
  if (!kept) return;
  hideOnClickOutside(event, eventWindow);
  auto* view = contentOf(kept.data());
  if (!view || !view->isResizable()) return;
  // Only a press in the panel's own window can grab its edge.
  QWidget* window = windowOfView(kept);
  if (!window || eventWindow != window) return;
  const QRectF strip = Rules::resizeStrip(ZQPlayerRightSideRectIn(kept, window));
  if (!Rules::containsHalfOpen(strip, locationIn(window, event))) return;
  isResizing_ = true;
  setWindowsMovableByDragging(false);
}

void ZQPlayerRightSideContainerManager::hideOnClickOutside(const QMouseEvent& event) {
  hideOnClickOutside(event, eventWindowOf(event));
}

void ZQPlayerRightSideContainerManager::hideOnClickOutside(const QMouseEvent& event, QWidget* eventWindow) {
  QWidget* widget = currentContentView_;
  auto* view = contentOf(widget);
  if (!view) return;
  QWidget* window = windowOfView(widget);
  if (window != eventWindow) return;
  const QPointF location = locationIn(eventWindow, event);
  if (window) {
    const QPoint inView = widget->mapFrom(window, location.toPoint());
    if (widget->isVisible() && widget->rect().contains(inView)) return;
  }
  if (view->isResizable() && eventWindow &&
      Rules::isOnResizeSide(location.x(), eventWindow->width(), view->viewWidth())) {
    return;
  }
  hide(view, true);
}

void ZQPlayerRightSideContainerManager::mouseDragged(const QMouseEvent& event) {
  QWidget* widget = currentContentView_;
  auto* view = contentOf(widget);
  if (!view || !view->isResizable() || !isResizing_) return;
  // The drag follows the pointer even outside the window, so it is measured in the panel's window.
  QWidget* window = windowOfView(widget);
  if (!window) return;
  const QPointF location = locationIn(window, event);
  view->setViewWidth(Rules::dragWidth(window->width(), location.x()));

  const auto id = windowId();
  if (!id) return;
  auto windows = ZQDelegateManager::delegates<ZQPlayerWindowInterface>(id);
  if (!windows) return;
  for (auto& playerWindow : *windows) {
    view->setViewWidth(Rules::clampOnDrag(view->viewWidth(), view->minViewWidth(), playerWindow->windowFrame().width()));
    for (auto* constraint : widget->findChildren<ZQPlayerRightSideConstraint*>(QString(), Qt::FindDirectChildrenOnly)) {
      constraint->setWidth(view->viewWidth());
    }
  }
}

void ZQPlayerRightSideContainerManager::mouseUp(const QMouseEvent& event) {
  auto* view = currentContentView();
  if (!view || !view->isResizable() || !isResizing_) return;
  isResizing_ = false;
  setWindowsMovableByDragging(true);
  ZQPreference::setValue(view->viewWidth(), Rules::widthKey(view->viewIdentifier()));
}
