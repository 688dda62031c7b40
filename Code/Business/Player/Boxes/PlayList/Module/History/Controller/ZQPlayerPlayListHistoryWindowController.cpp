#include "Business/Player/Boxes/PlayList/Module/History/Controller/ZQPlayerPlayListHistoryWindowController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "Business/Player/Boxes/PlayList/Module/History/View/ZQPlayerPlayListHistoryListView.h"
#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"
#include "Business/Player/Boxes/PlayList/View/ZQPlayerPlayListSearchBar.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::shared_ptr<ZQPlayerPlayListHistoryWindowController> ZQPlayerPlayListHistoryWindowController::make() {
  std::shared_ptr<ZQPlayerPlayListHistoryWindowController> controller(new ZQPlayerPlayListHistoryWindowController());
  controller->windowDidLoad();
  return controller;
}

ZQPlayerPlayListHistoryWindowController::~ZQPlayerPlayListHistoryWindowController() {
  qApp->removeEventFilter(this);
  delete window_;
}

void ZQPlayerPlayListHistoryWindowController::windowDidLoad() {
  window_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setObjectName("ZQPlayerPlayListHistoryWindow");
  listView_ = new ZQPlayerPlayListHistoryListView(window_);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(listView_);
  QRect frame;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    frame = QRect(screen->availableGeometry().topLeft(), QSize(kInitialWidth, kInitialHeight));
    frame.moveCenter(screen->availableGeometry().center());
  }
  window_->setGeometry(frame);
  std::weak_ptr<ZQPlayerPlayListHistoryWindowController> weak = weak_from_this();
  heightDidChangedBlock = [weak](double height) {
    if (auto self = weak.lock()) self->updateHeight(height);
  };
  listView_->heightDidChanged = [weak](double height) {
    if (auto self = weak.lock()) {
      if (self->heightDidChangedBlock) self->heightDidChangedBlock(height);
    }
  };
  listView_->didChoose = [weak](const std::string& keyword) {
    auto self = weak.lock();
    if (self && self->delegate) self->delegate->chooseHistoryKeyword(keyword);
  };
  qApp->installEventFilter(this);
}

void ZQPlayerPlayListHistoryWindowController::showWindow() {
  if (!window_) return;
  window_->show();
  listView_->reloadData();
}

void ZQPlayerPlayListHistoryWindowController::close() {
  if (window_) window_->hide();
}

void ZQPlayerPlayListHistoryWindowController::attach(QWidget* view) {
  relateView = view;
  updatePosition();
}

void ZQPlayerPlayListHistoryWindowController::updatePosition() {
  if (!relateView || !relateView->parentWidget() || !relateView->window() || !window_) return;
  const QPoint lowerLeft = relateView->mapToGlobal(QPoint(0, relateView->height()));
  window_->move(lowerLeft + QPoint(12, 5));
}

void ZQPlayerPlayListHistoryWindowController::updateHeight(double height) {
  if (!window_) return;
  if (!ZQPlayerPlayListHistoryManager::shared().cacheList.empty()) {
    window_->resize(window_->width(), static_cast<int>(height + 10));
    updatePosition();
    return;
  }
  std::weak_ptr<ZQPlayerPlayListHistoryWindowController> weak = weak_from_this();
  zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(500), [weak] {
    if (auto self = weak.lock()) self->close();
  });
}

void ZQPlayerPlayListHistoryWindowController::playerWindowDidResignKey() { close(); }

bool ZQPlayerPlayListHistoryWindowController::eventFilter(QObject* watched, QEvent* event) {
  // A press anywhere outside the history window closes it; the press itself goes on.
  if (event->type() == QEvent::MouseButtonPress && window_ && window_->isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (widget && mouse->button() == Qt::LeftButton && widget->window() != window_.data()) close();
  }
  return false;
}
