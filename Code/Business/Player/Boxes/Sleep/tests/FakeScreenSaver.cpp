// The fake screen saver's bus object, which lives on the fake's own thread.
#include "FakeScreenSaver.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <stdexcept>

class FakeScreenSaverObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit FakeScreenSaverObject(FakeScreenSaver& owner) : owner_(owner) {}

 public Q_SLOTS:
  uint Inhibit(const QString& application, const QString& reason) {
    if (owner_.refuseInhibit_) {
      sendErrorReply(QDBusError::AccessDenied, "not now");
      return 0;
    }
    const uint cookie = nextCookie_++;
    owner_.note("Inhibit:" + application.toStdString() + ":" + reason.toStdString() + "=" + std::to_string(cookie));
    return cookie;
  }
  void UnInhibit(uint cookie) {
    if (owner_.refuseUnInhibit_) {
      sendErrorReply(QDBusError::AccessDenied, "not now");
      return;
    }
    owner_.note("UnInhibit:" + std::to_string(cookie));
  }

 private:
  FakeScreenSaver& owner_;
  uint nextCookie_ = 1001;
};

FakeScreenSaver::FakeScreenSaver(const char* path) : path_(path) {
  static std::atomic<int> counter{0};
  connectionName_ = "fake-screensaver-" + std::to_string(++counter);
  object_ = new FakeScreenSaverObject(*this);
  object_->moveToThread(&thread_);
  thread_.start();
  auto connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromStdString(connectionName_));
  if (!connection.registerObject(path, object_, QDBusConnection::ExportAllSlots) ||
      !connection.registerService("org.freedesktop.ScreenSaver")) {
    throw std::runtime_error("the fake screen saver could not take its name");
  }
}

FakeScreenSaver::~FakeScreenSaver() {
  {
    // The bus forgets the object before the name goes, so that nothing is delivered to it any more.
    auto connection = QDBusConnection(QString::fromStdString(connectionName_));
    connection.unregisterObject(QString::fromStdString(path_));
    connection.unregisterService("org.freedesktop.ScreenSaver");
  }
  QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
  // Deleted on its own thread, after whatever was already queued for it there.
  FakeScreenSaverObject* object = object_;
  object_ = nullptr;
  QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

std::vector<std::string> FakeScreenSaver::heard() const {
  std::lock_guard lock(mutex_);
  return heard_;
}

void FakeScreenSaver::note(const std::string& line) {
  std::lock_guard lock(mutex_);
  heard_.push_back(line);
}

#include "FakeScreenSaver.moc"
