// The input hub: mouse relay, key filter and the two key passes, scroll phases and directions.
#include "Business/Player/Boxes/InputHub/ZQPlayerHardwareBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/WindowController/ZQPlayerWindowInterface.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

ZQPlayerHardwareKeyFilter::ZQPlayerHardwareKeyFilter(std::weak_ptr<ZQPlayerHardwareBox> box) : box_(std::move(box)) {}

bool ZQPlayerHardwareKeyFilter::isFirstWidgetDelivery(QObject* watched) {
  if (!watched || !watched->isWidgetType()) return false;  // the QWindow stage forwards it on
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* window = widget->window();
  QWidget* focus = window->focusWidget();
  return widget == (focus ? focus : window);
}

bool ZQPlayerHardwareKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  if (!isFirstWidgetDelivery(watched)) return false;
  bool consumed = false;
  {
    // Held for the call: a listener may close the window, which frees the box and this filter,
    // so nothing of this object is touched after the block.
    auto box = box_.lock();
    if (!box || !box->isKeyWindow()) return false;
    auto& key = *static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
      consumed = box->handleKeyDown(key);
    } else {
      box->handleKeyUp(key);  // key releases always travel on
    }
  }
  return consumed;
}

ZQPlayerHardwareBox::ZQPlayerHardwareBox()
    : scrollPhases_([this](QWheelEvent& event) { handleScroll(event); }) {}

ZQPlayerHardwareBox::~ZQPlayerHardwareBox() {
  // Deleting the filter also takes it off the application.
  if (keyFilter_ && qApp) qApp->removeEventFilter(keyFilter_.get());
}

void ZQPlayerHardwareBox::init(const ZQPlayerBoxParameters& parameters) {
  direction_ = BeginDirection::none;
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerHardwareInterface>();
}

void ZQPlayerHardwareBox::boxDidLoad() {
  if (keyFilter_ || !qApp) return;
  keyFilter_ = std::make_unique<ZQPlayerHardwareKeyFilter>(
      std::static_pointer_cast<ZQPlayerHardwareBox>(shared_from_this()));
  qApp->installEventFilter(keyFilter_.get());
}

template <class F>
void ZQPlayerHardwareBox::send(F&& message) {
  auto manager = boxManager();
  if (!manager) return;
  auto listeners = ZQDelegateManager::delegates<ZQPlayerHardwareEvent>(manager->id());
  if (!listeners) return;
  for (const auto& listener : *listeners) message(*listener);
}

void ZQPlayerHardwareBox::leftMouseDown(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.leftMouseDownWith(event); });
}
void ZQPlayerHardwareBox::leftMouseUp(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.leftMouseUpWith(event); });
}
void ZQPlayerHardwareBox::rightMouseDown(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.rightMouseDownWith(event); });
}
void ZQPlayerHardwareBox::rightMouseUp(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.rightMouseUpWith(event); });
}
void ZQPlayerHardwareBox::mouseEntered(QEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.mouseEnteredWith(event); });
}
void ZQPlayerHardwareBox::mouseExited(QEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.mouseExitedWith(event); });
}
void ZQPlayerHardwareBox::mouseMoved(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.mouseMovedWith(event); });
}
void ZQPlayerHardwareBox::mouseDragged(QMouseEvent& event) {
  send([&](ZQPlayerHardwareEvent& l) { l.mouseDraggedWith(event); });
}

void ZQPlayerHardwareBox::scrollWheel(QWheelEvent& event) {
  // Without a manager the window is going away: nothing is sent, and no burst is left open.
  if (!boxManager()) return;
  scrollPhases_.feed(event);
}

bool ZQPlayerHardwareBox::isKeyWindow() const {
  auto manager = boxManager();
  if (!manager) return false;
  auto window = ZQDelegateManager::first<ZQPlayerWindowInterface>(manager->id());
  return window && window->isFirstResponder();
}

ZQKeyCodeUtil::KeyCodes ZQPlayerHardwareBox::translate(const ZQKeyCodeUtil::KeyCodes& pressed) {
  // Read at every key, so an edit in the shortcut editor applies to the next one.
  return ZQPreferenceShortcutStore::translate(pressed, ZQPreference::defaults());
}

bool ZQPlayerHardwareBox::handleKeyDown(QKeyEvent& event) {
  if (ZQFirstResponder::firstResponderIsTextInput()) return false;
  auto manager = boxManager();
  if (!manager) return false;
  const ZQKeyCodeUtil::KeyCodes pressed = ZQKeyCodeUtil::keyCodes(event);
  const ZQKeyCodeUtil::KeyCodes translated = translate(pressed);

  auto listeners = ZQDelegateManager::delegates<ZQPlayerHardwareEvent>(manager->id());
  if (!listeners || listeners->empty()) return false;
  bool handled = false;
  for (const auto& listener : *listeners) handled = listener->virtualKeyDownSyncWithFlagKeyCode(pressed) || handled;
  if (handled) return true;
  // Every listener hears both messages, also after another one took the key.
  for (const auto& listener : *listeners) {
    handled = listener->keyDownWith(event) || handled;
    handled = listener->virtualKeyDownWithFlagKeyCode(translated) || handled;
  }
  return handled;
}

void ZQPlayerHardwareBox::handleKeyUp(QKeyEvent& event) {
  if (ZQFirstResponder::firstResponderIsTextInput()) return;
  send([&](ZQPlayerHardwareEvent& l) { l.keyUpWith(event); });
}

void ZQPlayerHardwareBox::handleScroll(QWheelEvent& event) {
  const Qt::ScrollPhase phase = event.phase();
  if (phase == Qt::NoScrollPhase) {
    send([&](ZQPlayerHardwareEvent& l) { l.scrollWheelWith(event); });
    return;
  }
  const bool began = phase == Qt::ScrollBegin;
  const bool ended = phase == Qt::ScrollEnd;
  if (began) {
    const QPoint delta = event.pixelDelta().isNull() ? event.angleDelta() : event.pixelDelta();
    if (delta.x() != 0) {
      direction_ = BeginDirection::horizontal;
    } else if (delta.y() != 0) {
      direction_ = BeginDirection::vertical;
    }
  }
  if (direction_ != BeginDirection::none) {
    const long raw = static_cast<long>(direction_);
    send([&](ZQPlayerHardwareEvent& l) { l.fingerMoveWith(event, raw); });
  }
  // Momentum after the fingers lifted finds no direction and is dropped.
  if (ended) direction_ = BeginDirection::none;
}
