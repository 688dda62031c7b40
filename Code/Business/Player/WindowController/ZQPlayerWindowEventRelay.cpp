// The window's events, sorted for its controller.
#include "Business/Player/WindowController/ZQPlayerWindowEventRelay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>

#include "Business/Player/WindowController/ZQPlayerWindowController.h"

ZQPlayerWindowEventRelay::ZQPlayerWindowEventRelay(QWidget* window, std::weak_ptr<ZQPlayerWindowController> controller)
    : QObject(window), window_(window), controller_(std::move(controller)) {
  // Application-wide: it sees the window's own events and those of every widget inside it.
  qApp->installEventFilter(this);
}

ZQPlayerWindowEventRelay::~ZQPlayerWindowEventRelay() {
  if (qApp) qApp->removeEventFilter(this);
}

bool ZQPlayerWindowEventRelay::isFirstDeliveryOfInput(QObject* watched, QEvent* event, const QWidget* window) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  if (!event->spontaneous() || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  return widget->window() == window;
}

bool ZQPlayerWindowEventRelay::eventFilter(QObject* watched, QEvent* event) {
  auto controller = controller_.lock();
  if (!controller || !window_) return false;
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Resize:
        controller->windowWillResize(static_cast<QResizeEvent*>(event)->size());
        break;
      case QEvent::WindowStateChange:
        controller->windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState(),
                                       window_->windowState());
        break;
      case QEvent::WindowActivate:
        controller->windowActivationChanged(true);
        break;
      case QEvent::WindowDeactivate:
        controller->windowActivationChanged(false);
        break;
      case QEvent::Enter:
      case QEvent::Leave:
        controller->deliverInput(event);
        break;
      case QEvent::MouseButtonPress:
        // Reaching the window itself means no control of it took the press.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) controller->pressReachedWindow();
        break;
      default:
        break;
    }
  }
  if (isFirstDeliveryOfInput(watched, event, window_)) controller->deliverInput(event);
  return false;
}
