#pragma once
// The online-version check: once per launch it asks the maker's service for the online version,
// sets the review flag from the answer and announces it, and, for users of Simplified Chinese,
// stores the recommendation configuration for the recommendation boxes. It answers the clicks of
// its own notifications: the store page, or the action button that ignores the online version.
// A check the user asks for answers in an alert: up to date, a new version, no service set, or
// the service could not be reached.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

#include "Business/Protocols/ZQSystemNotificationEvent.h"
#include "Business/Protocols/ZQUpdateServiceInterface.h"

class ZQUpdateService : public ZQUpdateServiceInterface,
                        public ZQSystemNotificationEvent,
                        public std::enable_shared_from_this<ZQUpdateService> {
 public:
  static constexpr const char* TAG = "UpdateService";
  static constexpr const char* kOnlineVersionPath = "v1/home/getOnlineVersion";
  static constexpr const char* kAlertConfigKey = "kAlertConfigKey";

  const std::string kZQUpdateServiceNotificationIdentifier = "kZQUpdateServiceNotificationIdentifier";
  const std::string kZQUpdateServiceNotUpdateNotificationIdentifier = "kZQUpdateServiceNotUpdateNotificationIdentifier";
  const std::string kZQUpdateServiceIgnoreVersionKey = "kZQUpdateServiceIgnoreVersionKey";
  std::string appVersion = "10000";
  std::optional<std::string> onlineVersion;
  // How long after the answer the recommendation configuration is stored.
  std::chrono::milliseconds alertDelay{3000};

  // The one service of the process, made on first use.
  static std::shared_ptr<ZQUpdateService> shared();
  // A service of its own (tests); the shared one is made this way too.
  static std::shared_ptr<ZQUpdateService> make();

  // What a user's check found.
  enum class CheckResult { upToDate, newVersion, noService, failed };
  // Where a user's check tells its answer: an alert unless a test replaces it.
  std::function<void(CheckResult, const std::string& onlineVersion)> presentCheckResult;

  // ZQUpdateServiceInterface
  void checkUpdateIfNeeded() override;
  // Asks the configured service now and always tells the user what it found.
  void checkForUpdates() override;

  // Whether the online version is newer than the running one, compared part by part as numbers
  // ("2.100" is newer than "2.99"); a missing part counts as 0.
  static bool isNewer(const std::string& online, const std::string& running);
  // The text a result shows.
  static QString resultText(CheckResult result, const std::string& onlineVersion, const std::string& running);
  // ZQSystemNotificationEvent
  void onNotificationClick(const ZQUserNotification& notification) override;

  // The answer's steps, on the main thread.
  void handleAnswer(const nlohmann::json& answer);
  // The stored ignore list (empty when absent or unreadable).
  std::vector<std::string> ignoredVersions() const;

 private:
  ZQUpdateService() = default;
  bool registeredWithHub_ = false;
};
