// The device id from /etc/machine-id (or D-Bus's copy), else from a stored random id.
#include "Platform/Device/DeviceId.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <mutex>

#include "Platform/Defaults/UserDefaults.h"

namespace zq::platform {

namespace {

constexpr const char* kSalt = "org.quorvel.QuorvelPlayerForMac/device-id/1:";
constexpr const char* kRandomIdKey = "platformDeviceRandomId";

std::string hashed(const QByteArray& secret) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray(kSalt));
  hash.addData(secret);
  return hash.result().toHex().toStdString();
}

QByteArray readMachineId(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(4096).trimmed();
}

}  // namespace

std::string deviceIdentifierFrom(const std::vector<std::filesystem::path>& machineIdFiles, UserDefaults& store) {
  for (const auto& path : machineIdFiles) {
    const QByteArray machineId = readMachineId(path);
    if (!machineId.isEmpty()) return hashed(machineId);
  }
  // Made once; two threads asking together must not make two.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  auto stored = store.stringForKey(kRandomIdKey);
  if (!stored || stored->empty()) {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    stored = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
    store.set(kRandomIdKey, *stored);
  }
  return hashed(QByteArray::fromStdString(*stored));
}

std::string deviceIdentifier() {
  static const std::string id =
      deviceIdentifierFrom({"/etc/machine-id", "/var/lib/dbus/machine-id"}, UserDefaults::standard());
  return id;
}

}  // namespace zq::platform
