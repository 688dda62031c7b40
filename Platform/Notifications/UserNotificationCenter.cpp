// Notify, CloseNotification, ActionInvoked and NotificationClosed of the desktop notification
// service; the fall-back presenter where none answers.
#include "Platform/Notifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "Platform/BundleInfo.h"

namespace zq::platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action keys we offer: the banner itself, and the optional action button.
constexpr const char* kDefaultAction = "default";
constexpr const char* kButtonAction = "action";

std::atomic<bool> gFallbackSaid{false};

void warnFallbackOnce(const QString& why) {
  if (!gFallbackSaid.exchange(true)) qWarning("notifications: %s; shown inside the application instead", qPrintable(why));
}

QString bodyText(const UserNotification& n) {
  QString body = QString::fromStdString(n.subtitle);
  if (!n.informativeText.empty()) {
    if (!body.isEmpty()) body += '\n';
    body += QString::fromStdString(n.informativeText);
  }
  return body;
}

// Runs the block on the main thread: now when already there, else queued.
template <class F>
void onMain(QObject* context, F&& block) {
  if (QThread::currentThread() == context->thread()) {
    block();
  } else {
    QMetaObject::invokeMethod(context, std::forward<F>(block), Qt::QueuedConnection);
  }
}

}  // namespace

UserNotificationCenter& UserNotificationCenter::defaultCenter() {
  // Lives as long as the process; made on first use, which is on the main thread.
  static UserNotificationCenter* center = [] {
    auto* c = new UserNotificationCenter;
    if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
    return c;
  }();
  return *center;
}

UserNotificationCenter::UserNotificationCenter() = default;

void UserNotificationCenter::setDelegate(const std::shared_ptr<UserNotificationCenterDelegate>& delegate) {
  delegate_ = delegate;
}

void UserNotificationCenter::setFallbackPresenter(FallbackPresenter presenter) { fallback_ = std::move(presenter); }

void UserNotificationCenter::scheduleNotification(const UserNotification& notification) {
  onMain(this, [this, notification] { post(notification); });
}

void UserNotificationCenter::connectSignals() {
  if (signalsConnected_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Qt matches the signals to the service's current owner, so no other peer can click for it.
  const bool a = bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(onActionInvoked(uint, QString)));
  const bool b = bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(onNotificationClosed(uint, uint)));
  signalsConnected_ = a && b;
}

void UserNotificationCenter::post(const UserNotification& notification) {
  if (auto delegate = delegate_.lock()) delegate->shouldPresentNotification(notification);  // banners always show
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    warnFallbackOnce(QStringLiteral("no session bus"));
    deliverFallback(notification);
    return;
  }
  connectSignals();
  QStringList actions{QString::fromLatin1(kDefaultAction), QString::fromStdString(notification.title)};
  if (notification.hasActionButton) {
    actions << QString::fromLatin1(kButtonAction) << QString::fromStdString(notification.actionButtonTitle);
  }
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  message.setArguments({QString::fromUtf8(kExecutableName), uint(0), QString(), QString::fromStdString(notification.title),
                        bodyText(notification), actions, QVariantMap(), int(-1)});
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<uint> reply = *w;
    w->deleteLater();
    if (reply.isError()) {
      warnFallbackOnce(reply.error().message());
      deliverFallback(notification);
      return;
    }
    delivered(reply.value(), notification);
  });
}

void UserNotificationCenter::deliverFallback(const UserNotification& notification) {
  const uint id = nextFallbackId_++;
  delivered(id, notification);
  if (!fallback_) return;
  QPointer<UserNotificationCenter> self(this);
  fallback_(delivered_.count(id) ? delivered_[id] : notification, [self, id](UserNotification::ActivationType type) {
    if (self) self->activate(id, type);
  });
}

void UserNotificationCenter::delivered(uint id, const UserNotification& notification) {
  UserNotification stored = notification;
  stored.deliveryId = id;
  delivered_[id] = stored;
  if (auto delegate = delegate_.lock()) delegate->didDeliverNotification(stored);
}

void UserNotificationCenter::activate(uint id, UserNotification::ActivationType type) {
  auto it = delivered_.find(id);
  if (it == delivered_.end()) return;  // not ours, or already handled
  UserNotification notification = it->second;
  notification.activationType = type;
  if (auto delegate = delegate_.lock()) delegate->didActivateNotification(notification);
}

void UserNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
  const auto type = actionKey == QLatin1String(kButtonAction) ? UserNotification::actionButtonClicked
                                                                : UserNotification::contentsClicked;
  activate(id, type);
}

void UserNotificationCenter::onNotificationClosed(uint id, uint) { delivered_.erase(id); }

void UserNotificationCenter::removeDeliveredNotification(const UserNotification& notification) {
  onMain(this, [this, notification] {
    std::vector<uint> ids;
    for (const auto& [id, n] : delivered_) {
      if (notification.deliveryId ? id == notification.deliveryId : n.identifier == notification.identifier) ids.push_back(id);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (uint id : ids) {
      delivered_.erase(id);
      if (id >= 0x80000000u || !bus.isConnected()) continue;  // a fall-back banner goes by itself
      QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
      message.setArguments({id});
      bus.asyncCall(message, kCallTimeoutMs);
    }
  });
}

std::vector<UserNotification> UserNotificationCenter::deliveredNotifications() const {
  std::vector<UserNotification> out;
  for (const auto& [id, n] : delivered_) out.push_back(n);
  return out;
}

}  // namespace zq::platform
