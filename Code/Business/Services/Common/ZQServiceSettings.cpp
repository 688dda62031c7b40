#include "Business/Services/Common/ZQServiceSettings.h"

#include <QDesktopServices>
#include <map>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Platform/Device/DeviceId.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace ZQServiceSettings {

std::string builtInDefault(const std::string& key) {
  // Hosts and links are the deployment's to give: until it does, nothing is asked or opened.
  static const std::map<std::string, std::string> defaults = {
      {kAPIBaseKey, ""},
      {kAppStoreUrlKey, ""},
      {kFeedbackGroupNumberKey, ""},
      {kFeedbackGroupUrlKey, ""},
      {kAnalyticsServerUrlKey, ""},
      {kAnalyticsKeyKey, "qv7Kp2Xr9LmT4sWd"},
  };
  auto it = defaults.find(key);
  return it == defaults.end() ? std::string() : it->second;
}

std::string value(const std::string& key) {
  if (auto stored = ZQPreference::defaults().stringForKey(key)) return *stored;
  return builtInDefault(key);
}

std::string joinURL(const std::string& base, const std::string& path) {
  std::string left = base;
  while (!left.empty() && left.back() == '/') left.pop_back();
  std::size_t start = 0;
  while (start < path.size() && path[start] == '/') ++start;
  return left + "/" + path.substr(start);
}

std::optional<std::string> serviceURL(const std::string& path) {
  const std::string base = value(kAPIBaseKey);
  if (!isWebURL(QUrl(QString::fromStdString(base), QUrl::StrictMode))) return std::nullopt;
  return joinURL(base, path);
}

bool isWebURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

std::function<bool(const QUrl&)>& urlOpener() {
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

bool openWebURL(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!isWebURL(url)) return false;
  return urlOpener()(url);
}

bool openLocalFolder(const QString& path) {
  if (path.isEmpty()) return false;
  return urlOpener()(QUrl::fromLocalFile(path));
}

std::string deviceId() { return "mac_" + zq::platform::deviceIdentifier(); }

bool prefersSimplifiedChinese() { return zq::platform::prefersSimplifiedChinese(zq::platform::preferredLanguages()); }

QString text(const char* key) { return ZQUIKitStyle::localized(key, key); }

}  // namespace ZQServiceSettings
