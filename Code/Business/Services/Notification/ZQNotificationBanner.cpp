#include "Business/Services/Notification/ZQNotificationBanner.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using zq::platform::UserNotification;

ZQNotificationBanner::ZQNotificationBanner(QWidget* host, const UserNotification& notification,
                                           zq::platform::UserNotificationCenter::Activate activate)
    : QFrame(host), activate_(std::move(activate)) {
  setObjectName("ZQNotificationBanner");
  setAttribute(Qt::WA_DeleteOnClose);
  setStyleSheet("#ZQNotificationBanner { background: rgba(40,40,40,235); border-radius: 8px; }"
                "QLabel { color: #FFFFFF; background: transparent; }"
                "QPushButton { color: #FFFFFF; background: #2E6DFF; border: none; border-radius: 4px; padding: 4px 10px; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 10, 14, 10);
  auto* title = new QLabel(QString::fromStdString(notification.title), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setWordWrap(true);
  layout->addWidget(title);
  QString body = QString::fromStdString(notification.subtitle);
  if (!notification.informativeText.empty()) body += (body.isEmpty() ? "" : "\n") + QString::fromStdString(notification.informativeText);
  if (!body.isEmpty()) {
    auto* subtitle = new QLabel(body, this);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
  }
  if (notification.hasActionButton) {
    actionButton_ = new QPushButton(QString::fromStdString(notification.actionButtonTitle), this);
    connect(actionButton_, &QPushButton::clicked, this, [this] { click(UserNotification::actionButtonClicked); });
    layout->addWidget(actionButton_, 0, Qt::AlignRight);
  }
  host->installEventFilter(this);
  place();
  show();
  raise();
  QTimer::singleShot(kShowMs, this, &QWidget::close);
}

void ZQNotificationBanner::place() {
  setFixedWidth(kWidth);
  adjustSize();
  if (auto* host = parentWidget()) move(std::max(0, host->width() - width() - kMargin), kMargin);
}

bool ZQNotificationBanner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QFrame::eventFilter(watched, event);
}

void ZQNotificationBanner::click(UserNotification::ActivationType type) {
  auto activate = std::move(activate_);
  activate_ = nullptr;
  close();
  if (activate) activate(type);
}

void ZQNotificationBanner::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) click(UserNotification::contentsClicked);
}

QWidget* ZQNotificationBanner::hostWindow() {
  if (auto* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->isWindow() && !widget->inherits("QMenu")) return widget;
  }
  return nullptr;
}

void ZQNotificationBanner::present(const UserNotification& notification,
                                   zq::platform::UserNotificationCenter::Activate activate) {
  QWidget* host = hostWindow();
  if (!host) return;  // no window to show it in: delivered quietly
  new ZQNotificationBanner(host, notification, std::move(activate));
}
