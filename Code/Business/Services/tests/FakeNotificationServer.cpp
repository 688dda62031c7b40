#include "FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <stdexcept>

class FakeNotificationServerObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  FakeNotificationServerObject(FakeNotificationServer& owner, QString connection)
      : owner_(owner), connection_(std::move(connection)) {}

  void emitSignal(const char* name, const QVariantList& arguments) {
    auto message = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
    message.setArguments(arguments);
    QDBusConnection(connection_).send(message);
  }

 public Q_SLOTS:
  uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    FakeNotificationServer::Posted p;
    p.id = nextId_++;
    p.appName = appName.toStdString();
    p.summary = summary.toStdString();
    p.body = body.toStdString();
    for (const auto& a : actions) p.actions.push_back(a.toStdString());
    std::lock_guard lock(owner_.mutex_);
    owner_.posted_.push_back(p);
    return p.id;
  }
  void CloseNotification(uint id) {
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.closed_.push_back(id);
    }
    emitSignal("NotificationClosed", {id, uint(3)});
  }
  QStringList GetCapabilities() { return {"actions", "body"}; }

 private:
  FakeNotificationServer& owner_;
  QString connection_;
  uint nextId_ = 7;
};

FakeNotificationServer::FakeNotificationServer() {
  static std::atomic<int> counter{0};
  connectionName_ = "fake-notifications-" + std::to_string(++counter);
  const QString name = QString::fromStdString(connectionName_);
  object_ = new FakeNotificationServerObject(*this, name);
  object_->moveToThread(&thread_);
  thread_.start();
  auto connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  if (!connection.registerObject("/org/freedesktop/Notifications", object_, QDBusConnection::ExportAllSlots) ||
      !connection.registerService("org.freedesktop.Notifications")) {
    throw std::runtime_error("the fake notification service could not take its name");
  }
}

FakeNotificationServer::~FakeNotificationServer() {
  {
    auto connection = QDBusConnection(QString::fromStdString(connectionName_));
    connection.unregisterService("org.freedesktop.Notifications");
  }
  QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
  thread_.quit();
  thread_.wait();
  delete object_;
}

std::vector<FakeNotificationServer::Posted> FakeNotificationServer::posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

std::vector<unsigned> FakeNotificationServer::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void FakeNotificationServer::invoke(unsigned id, const std::string& actionKey) {
  QMetaObject::invokeMethod(object_, [this, id, key = QString::fromStdString(actionKey)] {
    object_->emitSignal("ActionInvoked", {id, key});
  }, Qt::BlockingQueuedConnection);
}

#include "FakeNotificationServer.moc"
