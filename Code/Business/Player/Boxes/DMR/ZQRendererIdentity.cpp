// The installation's network identity and the renderer's default name.
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"

#include <QByteArray>
#include <QHostInfo>
#include <QRandomGenerator>
#include <mutex>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Platform/Defaults/UserDefaults.h"

namespace ZQRendererIdentity {

namespace {

bool wellFormed(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string installationIdIn(zq::platform::UserDefaults& store) {
  // Two windows asking together must not make two.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const auto stored = store.stringForKey(kInstallationIdKey);
  if (stored && wellFormed(*stored)) return *stored;
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const std::string made = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
  store.set(kInstallationIdKey, made);
  return made;
}

std::string installationId() { return installationIdIn(ZQPreference::defaults()); }

std::string uuid(const char* role, const std::optional<std::string>& windowId) {
  return std::string(role) + installationId() + windowId.value_or("");
}

std::string nameWithHost(const std::string& appName, const std::string& hostName) {
  if (hostName.empty()) return appName;
  return appName + " (" + hostName + ")";
}

std::string defaultName() {
  const std::string app = ZQUIKitStyle::localized("app.name", "").toStdString();
  return nameWithHost(app, QHostInfo::localHostName().toStdString());
}

}  // namespace ZQRendererIdentity
