// Window chrome, the window's notifications and their events on the bus.
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

#include <QApplication>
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
        // Only a press that no child took reaches the window itself: that is its background.
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool movable = window_->property("zqMovableByWindowBackground").toBool();
        if (movable && mouse->button() == Qt::LeftButton && !window_->isFullScreen()) beginPress(mouse->globalPosition().toPoint());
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
  // Follows the pointer from a background press until the button is let go: a click stays a click,
  // and the window moves only once the pointer has travelled the drag distance.
  class DragTracker : public QObject {
   public:
    explicit DragTracker(QWidget* window) : QObject(window), window_(window) {}
    void begin(QPoint global) {
      pressGlobal_ = global;
      pressWindow_ = window_->pos();
      moving_ = false;
      qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget->window() != window_) return false;
      switch (event->type()) {
        case QEvent::MouseMove: {
          auto* mouse = static_cast<QMouseEvent*>(event);
          if (!(mouse->buttons() & Qt::LeftButton)) {
            end();
            break;
          }
          const QPoint travelled = mouse->globalPosition().toPoint() - pressGlobal_;
          if (!moving_ && travelled.manhattanLength() >= QApplication::startDragDistance()) moving_ = true;
          if (moving_) {
            window_->move(pressWindow_ + travelled);
            return true;
          }
          break;
        }
        case QEvent::MouseButtonRelease:
          if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) end();
          break;
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
          if (widget == window_) end();
          break;
        default:
          break;
      }
      return false;
    }

   private:
    void end() {
      moving_ = false;
      qApp->removeEventFilter(this);
    }
    QWidget* window_;
    QPoint pressGlobal_;
    QPoint pressWindow_;
    bool moving_ = false;
  };

  void beginPress(QPoint global) {
    if (!drag_) drag_ = new DragTracker(window_);
    drag_->begin(global);
  }

  QWidget* window_;
  std::weak_ptr<ZQWindowController> controller_;
  DragTracker* drag_ = nullptr;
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

namespace {

// The top of the transient chain a window belongs to.
QWindow* chainTop(QWindow* window) {
  while (window && window->transientParent()) window = window->transientParent();
  return window;
}

// Sets the transient parent just before the window maps, so the window manager sees it at once. A
// window shown before any window it could belong to (a dialog at launch) waits for the first framed
// one and shows again as its child.
class OpenerKeeper : public QObject {
 public:
  explicit OpenerKeeper(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (waiting_ && watched != window_ && event->type() == QEvent::Show) {
      auto* shown = qobject_cast<QWidget*>(watched);
      if (shown && shown->isWindow() && candidate(shown, false) && !(shown->windowFlags() & Qt::FramelessWindowHint))
        adoptLater(shown);
      return false;
    }
    if (watched != window_ || event->type() != QEvent::Show) return false;
    QWindow* handle = window_->windowHandle();
    if (!handle || handle->transientParent()) return false;
    QWidget* found = opener_ && candidate(opener_, true) ? opener_.data() : find();
    if (!found) {
      startWaiting();
      return false;
    }
    opener_ = found;
    if (QWindow* top = chainTop(found->windowHandle()); top && top != handle) handle->setTransientParent(top);
    return false;
  }

 private:
  bool candidate(QWidget* w, bool mustBeShown) const {
    if (!w || w == window_ || !w->isWindow() || (mustBeShown && (!w->isVisible() || !w->windowHandle()))) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
  }

  // The active window; else a shown window with the window manager's frame (a player window);
  // else any shown window that is nobody's child.
  QWidget* find() const {
    if (candidate(QApplication::activeWindow(), true)) return QApplication::activeWindow();
    QWidget* any = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!candidate(w, true) || w->windowHandle()->transientParent()) continue;
      if (!(w->windowFlags() & Qt::FramelessWindowHint)) return w;
      if (!any) any = w;
    }
    return any;
  }

  void startWaiting() {
    if (waiting_) return;
    waiting_ = true;
    qApp->installEventFilter(this);
  }

  void adoptLater(QWidget* opener) {
    waiting_ = false;
    qApp->removeEventFilter(this);
    // Once the opener has mapped; the window manager reads the parent only as a window maps.
    QMetaObject::invokeMethod(this, [this, guard = QPointer<QWidget>(opener)] {
      if (!guard || !guard->windowHandle() || !window_->isVisible()) return;
      QWindow* handle = window_->windowHandle();
      if (!handle || handle->transientParent()) return;
      opener_ = guard;
      window_->hide();
      window_->show();
      window_->raise();
      window_->activateWindow();
    }, Qt::QueuedConnection);
  }

  QWidget* window_;
  QPointer<QWidget> opener_;
  bool waiting_ = false;
};

}  // namespace

void ZQWindowController::keepAboveOpener(QWidget* window) {
  if (!window || window->property("zqKeepsAboveOpener").toBool()) return;
  window->setProperty("zqKeepsAboveOpener", true);
  // The X window manager hears of a transient parent only for dialog-type windows.
  window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  window->installEventFilter(new OpenerKeeper(window));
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
