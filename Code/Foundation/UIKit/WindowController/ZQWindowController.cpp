// Window chrome, the window's notifications and their events on the bus.
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "Foundation/UIKit/Scene/ZQSceneCoder.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowControllerEvent.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/BundleInfo.h"

namespace {

constexpr const char* kWindowHashProperty = "zqWindowHash";

// Watches one window for the moments its controller reports: close (once accepted), activation
// changes, appearing and layout, and the drag of the background that moves the window.
class WindowWatcher : public QObject {
 public:
  WindowWatcher(QWidget* window, std::weak_ptr<ZQWindowController> controller)
      : QObject(window), window_(window), controller_(std::move(controller)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    auto controller = controller_.lock();
    if (!controller) return false;
    auto content = controller->contentViewController();
    switch (event->type()) {
      case QEvent::Close:
        // Let the window decide first; only an accepted close is a close.
        window_->removeEventFilter(this);
        QCoreApplication::sendEvent(window_, event);
        window_->installEventFilter(this);
        if (event->isAccepted()) controller->onWindowWillClose(window_);
        return true;
      case QEvent::WindowActivate:
        controller->onWindowDidBecomeKey(window_);
        break;
      case QEvent::WindowDeactivate:
        controller->onWindowDidResignKey(window_);
        break;
      case QEvent::Show:
        if (content) content->viewWillAppear();
        break;
      case QEvent::Hide:
        if (content) content->viewDidDisappear();
        break;
      case QEvent::Resize:
      case QEvent::LayoutRequest:
        if (content) content->viewDidLayout();
        break;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool movable = window_->property("zqMovableByWindowBackground").toBool();
        if (movable && mouse->button() == Qt::LeftButton && window_->windowHandle()) {
          window_->windowHandle()->startSystemMove();
        }
        break;
      }
      default:
        break;
    }
    if (event->type() == QEvent::Show && content) {
      QMetaObject::invokeMethod(window_, [weak = std::weak_ptr<ZQViewController>(content)] {
        if (auto c = weak.lock()) c->viewDidAppear();
      }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget* window_;
  std::weak_ptr<ZQWindowController> controller_;
};

}  // namespace

ZQWindowController::~ZQWindowController() {
  observing_ = false;
  log("function check: deinit in ");
  // Later, not now: the last reference may go while the window is still handling its close.
  if (window_) window_->deleteLater();
}

bool ZQWindowController::init(const ZQSceneCoder& coder) {
  TAG = "leak";
  customId_.reset();
  willClose_ = nullptr;
  isKeyWindow_ = false;
  ownIdentity_ = ZQSceneCoder::nextIdentity();
  // Kept now: in the destructor the run-time type is already the base again.
  typeName_ = std::string(zq::platform::kExecutableName) + "." + className();
  observing_ = true;
  log("function check: init(coder:) in ");
  return true;
}

QWidget* ZQWindowController::makeWindow() { return new QWidget(nullptr, Qt::Window); }

void ZQWindowController::centreOnMainScreen(QWidget* window, QSize size) {
  if (!window) return;
  window->setMinimumSize(size);
  window->resize(size);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect visible = screen->availableGeometry();
    window->move(visible.center() - QPoint(size.width() / 2, size.height() / 2));
  }
}

void ZQWindowController::loadWindow(const std::shared_ptr<ZQViewController>& content) {
  window_ = makeWindow();
  windowHash(window_);
  window_->installEventFilter(new WindowWatcher(window_, weak_from_this()));
  content_ = content;
  if (content_) {
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_->view());
  }
  windowDidLoad();
}

void ZQWindowController::windowDidLoad() {
  if (!window_) return;
  // Dark appearance.
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
  palette.setColor(QPalette::ButtonText, Qt::white);
  window_->setPalette(palette);
  // No title bar and no window buttons; content covers the whole window.
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window_->setWindowTitle(QString());
  // Clear background.
  window_->setAttribute(Qt::WA_TranslucentBackground, true);
  window_->setProperty("zqMovableByWindowBackground", true);
}

void ZQWindowController::showWindow() {
  if (!window_) return;
  window_->show();
  window_->raise();
  window_->activateWindow();
}

std::string ZQWindowController::identifier() const {
  if (auto id = customId()) return *id;
  return std::to_string(ownIdentity_);
}

std::string ZQWindowController::windowHash(const QWidget* window) {
  if (!window) return {};
  QVariant stored = window->property(kWindowHashProperty);
  if (!stored.isValid()) {
    stored = QVariant::fromValue<qlonglong>(ZQSceneCoder::nextIdentity());
    const_cast<QWidget*>(window)->setProperty(kWindowHashProperty, stored);
  }
  return std::to_string(stored.toLongLong());
}

bool ZQWindowController::concerns(QWidget* window) const {
  return observing_ && window && window_ && window == window_;
}

void ZQWindowController::log(const std::string& literal) const { ZQLog::log(2, TAG, literal + typeName_); }

template <class F>
void ZQWindowController::notify(F&& send) {
  // Global listeners first, then those of this one window.
  std::string hash = windowHash(window_);
  for (const auto& id : {std::optional<std::string>(), std::optional<std::string>(hash)}) {
    auto listeners = ZQDelegateManager::delegates<ZQWindowControllerEvent>(id);
    if (!listeners) continue;
    for (const auto& listener : *listeners) {
      if (!window_) return;
      send(*listener, window_.data());
    }
  }
}

void ZQWindowController::onWindowWillClose(QWidget* window) {
  if (!concerns(window)) return;
  observing_ = false;  // nothing more is reported, even if the window is shown again
  log("function check: onWindowWillClose(noti:) in ");
  auto self = shared_from_this();  // the owner usually drops the controller in willClose
  windowWillClose();
  if (auto block = willClose()) {
    block();
    setWillClose(nullptr);
  }
  notify([](ZQWindowControllerEvent& listener, QWidget* w) { listener.windowWillClose(w); });
}

void ZQWindowController::onWindowDidBecomeKey(QWidget* window) {
  if (!concerns(window)) return;
  log("function check: onWindowDidBecomeKey(noti:) in ");
  setIsKeyWindow(true);
  notify([](ZQWindowControllerEvent& listener, QWidget* w) { listener.windowDidBecomeKey(w); });
}

void ZQWindowController::onWindowDidResignKey(QWidget* window) {
  if (!concerns(window)) return;
  log("function check: onWindowDidResignKey(noti:) in ");
  setIsKeyWindow(false);
  notify([](ZQWindowControllerEvent& listener, QWidget* w) { listener.windowDidResignKey(w); });
}
