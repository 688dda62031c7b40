#pragma once
// What the service windows share: the deployment's settings (service hosts, store and group
// links, the analytics collector and its key) read from the preference store with neutral
// built-in defaults, the one way URLs are joined and opened, the device id, and the language
// test for the Simplified-Chinese-only parts.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

namespace ZQServiceSettings {

// Keys of the deployment settings.
inline constexpr const char* kAPIBaseKey = "kZQServiceAPIBaseKey";
inline constexpr const char* kAppStoreUrlKey = "kZQServiceAppStoreUrlKey";
inline constexpr const char* kFeedbackGroupNumberKey = "kZQServiceFeedbackGroupNumberKey";
inline constexpr const char* kFeedbackGroupUrlKey = "kZQServiceFeedbackGroupUrlKey";
inline constexpr const char* kAnalyticsServerUrlKey = "kZQServiceAnalyticsServerUrlKey";
inline constexpr const char* kAnalyticsKeyKey = "kZQServiceAnalyticsKey";

// The stored value of a setting, else its built-in default.
std::string value(const std::string& key);
std::string builtInDefault(const std::string& key);

// base and path with exactly one "/" between them.
std::string joinURL(const std::string& base, const std::string& path);

// The maker's service address for the path; none while the API base is not a web address.
std::optional<std::string> serviceURL(const std::string& path);

// Opens a web address in the default browser; anything but http and https is refused.
bool isWebURL(const QUrl& url);
bool openWebURL(const QString& text);
// Opens a local folder in the file manager.
bool openLocalFolder(const QString& path);
// Where opened addresses go (the desktop's handler unless a test replaces it).
std::function<bool(const QUrl&)>& urlOpener();

// "mac_" and the application's own hash of the machine id.
std::string deviceId();

// Whether the user's first preferred language is Simplified Chinese.
bool prefersSimplifiedChinese();

// The localised text of a dotted key; the key itself when the table has none.
QString text(const char* key);

}  // namespace ZQServiceSettings
