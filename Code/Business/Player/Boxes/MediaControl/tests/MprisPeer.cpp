// The peer's calls are asynchronous, so the player answering on this thread is not blocked.
#include "MprisPeer.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <atomic>

#include "Business/Player/tests/PlayerTestSupport.h"

namespace {
QString nextConnectionName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("mpris-peer-%1").arg(++counter);
}
}  // namespace

MprisPeer::MprisPeer()
    : name_(nextConnectionName()), connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {
  connection_.connect(QString::fromLatin1(kBusName), QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  // The player reaches the bus off its main thread, so the peer waits until the name is taken. Each
  // look is a round trip to the bus daemon, which handles this connection's messages in order: the
  // match for the signal is in place before the test makes the player send one.
  spinUntil([&] { return nameOwned(); });
}

MprisPeer::~MprisPeer() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage MprisPeer::send(const QString& interface, const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kPath), interface, method);
  message.setArguments(arguments);
  QDBusPendingCall pending = connection_.asyncCall(message, 5000);
  spinUntil([&] { return pending.isFinished(); });
  return pending.reply();
}

QString MprisPeer::call(const QString& method, const QVariantList& arguments) {
  const QDBusMessage reply = send(QString::fromLatin1(kPlayer), method, arguments);
  return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorName();
}

QVariant MprisPeer::property(const QString& interface, const QString& name) {
  const QDBusMessage reply = send(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
  if (value.canConvert<QDBusArgument>()) {
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() == QDBusArgument::MapType) return qdbus_cast<QVariantMap>(argument);
    if (argument.currentType() == QDBusArgument::ArrayType) return qdbus_cast<QStringList>(argument);
  }
  return value;
}

QString MprisPeer::introspect() {
  const QDBusMessage reply = send(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"), {});
  return reply.arguments().value(0).toString();
}

bool MprisPeer::nameOwned() { return connection_.interface()->isServiceRegistered(QString::fromLatin1(kBusName)); }

bool MprisPeer::waitForChanges(size_t count) {
  return spinUntil([&] { return changes.size() > count; });
}

void MprisPeer::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  if (interface == QLatin1String(kPlayer)) changes.push_back(changed);
}
