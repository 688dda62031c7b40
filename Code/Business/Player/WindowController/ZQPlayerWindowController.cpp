// The player window: id, layer stack, window state, window events and input hand-over.
#include "Business/Player/WindowController/ZQPlayerWindowController.h"

#include "Foundation/UIKit/Menu/ZQMainMenu.h"

#include <mutex>

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "Business/Player/Boxes/FullScreen/ZQPlayerMagnificationRecognizer.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/ViewController/ZQPlayerViewController.h"
#include "Business/Player/WindowController/ZQPlayerWindowEvent.h"
#include "Business/Player/WindowController/ZQPlayerWindowEventRelay.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerHardwareInterface.h"
#include "Foundation/UIKit/Scene/ZQSceneCoder.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

constexpr QSize kInitialSize(960, 540);
constexpr QSize kMinimumSize(500, 281);
constexpr int kFrameAnimationMs = 200;

}  // namespace

ZQPlayerWindowController::~ZQPlayerWindowController() = default;

void ZQPlayerWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQPlayerWindowController, ZQPlayerViewController>(kSceneIdentifier);
  });
}

bool ZQPlayerWindowController::init(const ZQSceneCoder& coder) {
  UIManager_ = std::make_shared<ZQPlayerUIManager>();
  isFullScreen_ = false;
  isMiniMode_ = false;
  enableMovableByDragging_ = true;
  if (!ZQWindowController::init(coder)) return false;
  // The content view controller takes the same text from the same coder.
  setCustomId(coder.hashText());
  const auto self = std::static_pointer_cast<void>(std::dynamic_pointer_cast<ZQPlayerWindowInterface>(shared_from_this()));
  const std::string busKey = ZQDelegateManager::key(ZQPlayerWindowInterface::key, windowId());
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(self, busKey); });
  ZQLog::log(2, "Leak", "function check: init(coder:) in " + className());
  return true;
}

void ZQPlayerWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  QWidget* w = window();
  if (!w) return;
  // The controller moves the window itself, only for drags no control took.
  w->setProperty("zqMovableByWindowBackground", false);
  // Titled, closable, miniaturizable, resizable, with the system's buttons.
  w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                    Qt::WindowCloseButtonHint);
  w->setAttribute(Qt::WA_TranslucentBackground, false);
  w->setAttribute(Qt::WA_NoSystemBackground, false);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, QColor(0x22, 0x22, 0x22));
  w->setPalette(palette);
  w->setAutoFillBackground(true);

  QRect frame;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect visible = screen->availableGeometry();
    frame = QRect(visible.topLeft(), kInitialSize);
    frame.moveCenter(visible.center());
  }
  // The application menu and its shortcuts, on the window where the user sees them.
  ZQMainMenu::install(w);
  w->setGeometry(frame);
  w->setMinimumSize(kMinimumSize);
  relay_ = new ZQPlayerWindowEventRelay(w, std::dynamic_pointer_cast<ZQPlayerWindowController>(shared_from_this()));
  UIManager_->priorWindowedFrame = w->geometry();
}

void ZQPlayerWindowController::windowWillClose() {
  sendWindowEvent([](ZQPlayerWindowEvent& listener) { listener.playerWindowWiilClose(); });
  auto controls = ZQDelegateManager::delegates<ZQPlayerControlBoxInterface>(windowId());
  if (!controls) return;
  for (const auto& control : *controls) control->stop(false);
}

bool ZQPlayerWindowController::isSmall(const QSize& size) {
  return size.width() <= kMiniModeWidth || size.height() <= kMiniModeHeight;
}

template <class F>
void ZQPlayerWindowController::sendWindowEvent(F&& send) {
  auto listeners = ZQDelegateManager::delegates<ZQPlayerWindowEvent>(windowId());
  if (!listeners) return;
  for (const auto& listener : *listeners) send(*listener);
}

void ZQPlayerWindowController::switchMiniMode(bool mini) {
  if (isMiniMode_ == mini) return;
  isMiniMode_ = mini;
  sendWindowEvent([mini](ZQPlayerWindowEvent& listener) { listener.playerWindowSwitchMiniMode(mini); });
}

void ZQPlayerWindowController::windowWillResize(const QSize& size) {
  if (growingToFullScreen_ || frameAnimation_) return;
  QWidget* w = window();
  sendWindowEvent([w, size](ZQPlayerWindowEvent& listener) { listener.playerWindowWillResize(w, size); });
  if (isFullScreen_) return;  // the screen's size says nothing about mini mode
  switchMiniMode(isSmall(size));
}

void ZQPlayerWindowController::windowStateChanged(Qt::WindowStates previous, Qt::WindowStates now) {
  QWidget* w = window();
  const bool wasFull = previous & Qt::WindowFullScreen;
  const bool isFull = now & Qt::WindowFullScreen;
  if (!wasFull && isFull) {
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowWillEnterFullScreen(); });
    switchMiniMode(false);
    isFullScreen_ = true;
    if (w) UIManager_->priorWindowedFrame = w->normalGeometry();
    QScreen* screen = w ? w->screen() : nullptr;
    sendWindowEvent([w, screen](ZQPlayerWindowEvent& l) { l.playerWindowStartCustomAnimationToEnterFullScreen(w, screen, kFullScreenAnimationSeconds); });
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowDidEnterFullScreen(); });
  } else if (wasFull && !isFull) {
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowWillExitFullScreen(); });
    const auto prior = UIManager_->priorWindowedFrame;
    if (prior && isSmall(prior->size())) switchMiniMode(true);
    isFullScreen_ = false;
    if (prior) {
      if (w) w->setGeometry(*prior);
      sendWindowEvent([w, frame = *prior](ZQPlayerWindowEvent& l) {
        l.playerWindowStartCustomAnimationToExitFullScreen(w, frame, kFullScreenAnimationSeconds);
      });
    }
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowDidExitFullScreen(); });
  }
  const bool wasMinimized = previous & Qt::WindowMinimized;
  const bool isMinimized = now & Qt::WindowMinimized;
  if (!wasMinimized && isMinimized) sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowWillMiniaturize(); });
  if (wasMinimized && !isMinimized) sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowDidDeminiaturize(); });
}

void ZQPlayerWindowController::windowActivationChanged(bool active) {
  if (active) {
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowDidBecomeKey(); });
  } else {
    sendWindowEvent([](ZQPlayerWindowEvent& l) { l.playerWindowDidResignKey(); });
  }
}

bool ZQPlayerWindowController::deliverInput(QEvent* event) {
  auto hubs = ZQDelegateManager::delegates<ZQPlayerHardwareInterface>(windowId());
  const auto each = [&](auto&& call) {
    if (!hubs) return;
    for (const auto& hub : *hubs) call(*hub);
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto& mouse = *static_cast<QMouseEvent*>(event);
      if (mouse.button() == Qt::LeftButton) {
        pressReachedWindow_ = false;  // set again if the press reaches the window itself
        each([&](ZQPlayerHardwareInterface& hub) { hub.leftMouseDown(mouse); });
      } else if (mouse.button() == Qt::RightButton) {
        each([&](ZQPlayerHardwareInterface& hub) { hub.rightMouseDown(mouse); });
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto& mouse = *static_cast<QMouseEvent*>(event);
      if (mouse.button() == Qt::LeftButton) {
        each([&](ZQPlayerHardwareInterface& hub) { hub.leftMouseUp(mouse); });
        pressReachedWindow_ = false;
      } else if (mouse.button() == Qt::RightButton) {
        each([&](ZQPlayerHardwareInterface& hub) { hub.rightMouseUp(mouse); });
      }
      break;
    }
    case QEvent::MouseMove: {
      auto& mouse = *static_cast<QMouseEvent*>(event);
      if (mouse.buttons() & Qt::LeftButton) {
        each([&](ZQPlayerHardwareInterface& hub) { hub.mouseDragged(mouse); });
        QWidget* w = window();
        if (enableMovableByDragging_ && pressReachedWindow_ && w && w->windowHandle()) {
          pressReachedWindow_ = false;  // one system move per press
          w->windowHandle()->startSystemMove();
        }
      } else {
        each([&](ZQPlayerHardwareInterface& hub) { hub.mouseMoved(mouse); });
      }
      break;
    }
    case QEvent::Wheel:
      each([&](ZQPlayerHardwareInterface& hub) { hub.scrollWheel(*static_cast<QWheelEvent*>(event)); });
      break;
    case QEvent::Enter:
      each([&](ZQPlayerHardwareInterface& hub) { hub.mouseEntered(*event); });
      break;
    case QEvent::Leave:
      each([&](ZQPlayerHardwareInterface& hub) { hub.mouseExited(*event); });
      break;
    default:
      return false;
  }
  return hubs && !hubs->empty();
}

bool ZQPlayerWindowController::alwaysOnTop() {
  QWidget* w = window();
  return w && (w->windowFlags() & Qt::WindowStaysOnTopHint);
}

void ZQPlayerWindowController::setAlwaysOnTop(bool onTop) {
  QWidget* w = window();
  if (!w) return;
  // An unchanged flag leaves the native window alone: a change re-creates it.
  if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) w->show();  // changing a flag hides a shown window
}

bool ZQPlayerWindowController::isFirstResponder() {
  QWidget* active = QApplication::activeWindow();
  QWidget* w = window();
  if (!active && !w) return true;
  return active == w;
}

QRect ZQPlayerWindowController::windowFrame() {
  if (isFullScreen_) return UIManager_->priorWindowedFrame.value_or(QRect());
  QWidget* w = window();
  return w ? w->geometry() : QRect();
}

void ZQPlayerWindowController::setWindowFrame(const QRect& frame) {
  UIManager_->priorWindowedFrame = frame;
  if (isFullScreen_) return;  // the window returns to it when full screen ends
  // The resize notification and mini mode follow from the window's own resize.
  if (QWidget* w = window()) w->setGeometry(frame);
}

bool ZQPlayerWindowController::isMiniMode() {
  QWidget* w = window();
  if (!w || isFullScreen_) return false;
  return isSmall(w->size());
}

void ZQPlayerWindowController::toggleFullScreen() {
  QWidget* w = window();
  if (!w) return;
  // Without a window manager that takes the full-screen state the window covers its screen,
  // and later returns to its frame, by its own geometry; with one, the manager's geometry wins.
  QPointer<QWidget> guarded = w;
  if (w->isFullScreen()) {
    const auto prior = UIManager_->priorWindowedFrame;
    w->showNormal();
    if (!prior) return;
    QTimer::singleShot(kFullScreenSettleMs, w, [guarded, frame = *prior] {
      if (guarded && !guarded->isFullScreen() && guarded->geometry() != frame) guarded->setGeometry(frame);
    });
    return;
  }
  const QRect windowed = w->geometry();
  if (QScreen* screen = w->screen()) {
    // The screen's shape says nothing about the window's own: no resize notice for this step.
    growingToFullScreen_ = true;
    w->setGeometry(screen->geometry());
    growingToFullScreen_ = false;
  }
  w->showFullScreen();
  // The frame to return to is the one from before the window grew.
  UIManager_->priorWindowedFrame = windowed;
}

void ZQPlayerWindowController::addWindowGesture(QObject* recognizer) {
  QWidget* w = window();
  auto* magnification = qobject_cast<ZQPlayerMagnificationRecognizer*>(recognizer);
  if (!w || !magnification) return;
  magnification->setWindow(w);
  // Gestures reach the widget under the fingers; the recogniser sees those of this window.
  qApp->removeEventFilter(magnification);
  qApp->installEventFilter(magnification);
}

void ZQPlayerWindowController::updateWindowFrameAnimated(const QRect& frame) {
  QWidget* w = window();
  if (!w) return;
  if (frameAnimation_) frameAnimation_->stop();  // deletes itself
  // The boxes hear the size the window goes to once, not every step on the way.
  windowWillResize(frame.size());
  auto* animation = new QPropertyAnimation(w, "geometry", w);
  animation->setDuration(kFrameAnimationMs);
  animation->setEndValue(frame);
  frameAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZQPlayerWindowController::updateTouchBar(QObject* bar) {
  (void)bar;  // no Touch Bar attaches on this platform: supportTouchBar() stays false
}
