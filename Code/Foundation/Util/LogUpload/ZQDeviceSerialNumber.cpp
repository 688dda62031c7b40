#include "Foundation/Util/LogUpload/ZQDeviceSerialNumber.h"

#include <QByteArray>
#include <QFile>

#include "Foundation/Util/LogUpload/MD5Util.h"

std::optional<std::string> deviceSerialNumber() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray id = file.readAll().trimmed();
    if (!id.isEmpty()) return MD5Util::md5(id);
  }
  return std::nullopt;
}
