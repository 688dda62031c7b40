// Inhibit/UnInhibit on the session's screen saver; desktops that export it only at "/ScreenSaver"
// are reached there.
#include "Platform/KeepAwake/DisplaySleepAssertion.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <atomic>
#include <mutex>

#include "Platform/BundleInfo.h"

namespace zq::platform {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
// A screen saver answers at once; a hung one must not hold playback up for long.
constexpr int kCallTimeoutMs = 2000;

std::mutex gMutex;
// The path that answered the last Inhibit, so its UnInhibit goes to the same object.
QString gPath = QString::fromLatin1(kPaths[0]);

void warnOnce(std::atomic<bool>& said, const QString& text) {
  if (!said.exchange(true)) qWarning("keep-awake: %s", qPrintable(text));
}

std::atomic<bool> gNoBusSaid{false}, gNoServiceSaid{false}, gRefusedSaid{false};

bool serviceMissing(const QDBusError& error) {
  return error.type() == QDBusError::ServiceUnknown || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

bool objectMissing(const QDBusError& error) {
  return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod ||
         error.type() == QDBusError::UnknownInterface;
}

QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kService), path, QString::fromLatin1(kInterface), method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

}  // namespace

DisplaySleepAssertion::Result DisplaySleepAssertion::create(const std::string& name, uint32_t& assertionID) {
  std::lock_guard lock(gMutex);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    warnOnce(gNoBusSaid, QStringLiteral("no session bus; the display may sleep during playback"));
    return noService;
  }
  const QVariantList arguments{QString::fromUtf8(kExecutableName), QString::fromStdString(name)};
  QDBusError last;
  for (const char* path : kPaths) {
    const QDBusMessage reply = call(bus, QString::fromLatin1(path), QStringLiteral("Inhibit"), arguments);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      bool ok = false;
      const uint cookie = reply.arguments().value(0).toUInt(&ok);
      if (!ok) {
        warnOnce(gRefusedSaid, QStringLiteral("the screen saver's Inhibit answer carries no cookie"));
        return refused;
      }
      assertionID = cookie;
      gPath = QString::fromLatin1(path);
      return success;
    }
    last = QDBusError(reply);
    if (serviceMissing(last)) {
      warnOnce(gNoServiceSaid, QStringLiteral("no %1 on the session bus; the display may sleep during playback").arg(kService));
      return noService;
    }
    if (!objectMissing(last)) break;
  }
  warnOnce(gRefusedSaid, QStringLiteral("the screen saver refused Inhibit: %1 %2").arg(last.name(), last.message()));
  return refused;
}

DisplaySleepAssertion::Result DisplaySleepAssertion::release(uint32_t assertionID) {
  std::lock_guard lock(gMutex);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    warnOnce(gNoBusSaid, QStringLiteral("no session bus; the display may sleep during playback"));
    return noService;
  }
  const QDBusMessage reply = call(bus, gPath, QStringLiteral("UnInhibit"), {QVariant::fromValue(uint(assertionID))});
  if (reply.type() == QDBusMessage::ReplyMessage) return success;
  const QDBusError error(reply);
  // A screen saver that went away took its inhibitions with it: nothing is held any more.
  if (serviceMissing(error)) return success;
  warnOnce(gRefusedSaid, QStringLiteral("the screen saver refused UnInhibit: %1 %2").arg(error.name(), error.message()));
  return refused;
}

}  // namespace zq::platform
