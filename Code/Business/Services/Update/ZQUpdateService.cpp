#include "Business/Services/Update/ZQUpdateService.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <mutex>

#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Foundation/UIKit/Alert/ZQAlert.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Request/ZQRequest.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

using nlohmann::json;

std::shared_ptr<ZQUpdateService> ZQUpdateService::make() { return std::shared_ptr<ZQUpdateService>(new ZQUpdateService); }

std::shared_ptr<ZQUpdateService> ZQUpdateService::shared() {
  static std::shared_ptr<ZQUpdateService> service = make();
  return service;
}

void ZQUpdateService::checkUpdateIfNeeded() {
  const QString version = QCoreApplication::applicationVersion();
  if (!version.isEmpty()) appVersion = version.toStdString();

  const auto url = ZQServiceSettings::serviceURL(kOnlineVersionPath);
  std::weak_ptr<ZQUpdateService> weak = weak_from_this();
  if (!url) {
    ZQLog::log(2, TAG, "checkUpdateIfNeeded: no service host set; the online version is not asked");
  } else {
    ZQLog::log(2, TAG, "checkUpdateIfNeeded: request online version");
    ZQRequest::getJSON(
      *url, "", std::nullopt, std::nullopt,
      [weak](const json& answer) {
        if (auto self = weak.lock()) self->handleAnswer(answer);
      },
      [](std::optional<int>, const std::string& text) { ZQLog::log(2, TAG, "checkUpdateIfNeeded failed: " + text); });
  }

  // Once per service: its notifications' clicks come here from now on.
  if (!registeredWithHub_) {
    registeredWithHub_ = true;
    auto self = std::static_pointer_cast<ZQSystemNotificationEvent>(shared_from_this());
    ZQDelegateManager::notify<ZQSystemNotificationInterface>([&](ZQSystemNotificationInterface& hub) {
      hub.addObserver(self, kZQUpdateServiceNotificationIdentifier);
    });
  }
}

bool ZQUpdateService::isNewer(const std::string& online, const std::string& running) {
  const QStringList a = QString::fromStdString(online).trimmed().split('.');
  const QStringList b = QString::fromStdString(running).trimmed().split('.');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const qulonglong x = i < a.size() ? a[i].toULongLong() : 0;
    const qulonglong y = i < b.size() ? b[i].toULongLong() : 0;
    if (x != y) return x > y;
  }
  return false;
}

QString ZQUpdateService::resultText(CheckResult result, const std::string& onlineVersion, const std::string& running) {
  switch (result) {
    case CheckResult::upToDate:
      return ZQServiceSettings::text("update.check.upToDate").arg(QString::fromStdString(running));
    case CheckResult::newVersion:
      return ZQServiceSettings::text("update.check.newVersion").arg(QString::fromStdString(onlineVersion),
                                                                    QString::fromStdString(running));
    case CheckResult::noService:
      return ZQServiceSettings::text("update.check.noService");
    case CheckResult::failed:
      break;
  }
  return ZQServiceSettings::text("update.check.failed");
}

void ZQUpdateService::checkForUpdates() {
  const QString version = QCoreApplication::applicationVersion();
  if (!version.isEmpty()) appVersion = version.toStdString();
  std::weak_ptr<ZQUpdateService> weak = weak_from_this();
  const auto tell = [weak](CheckResult result, const std::string& online) {
    auto self = weak.lock();
    if (!self) return;
    ZQLog::log(2, TAG, "checkForUpdates: " + resultText(result, online, self->appVersion).toStdString());
    if (self->presentCheckResult) {
      self->presentCheckResult(result, online);
      return;
    }
    ZQAlert::showForWindow(ZQAlert::hostWindow(), ZQServiceSettings::text("perference.common.info.action.update"),
                           resultText(result, online, self->appVersion),
                           result == CheckResult::failed ? ZQAlertStyle::warning : ZQAlertStyle::informational);
  };
  const auto url = ZQServiceSettings::serviceURL(kOnlineVersionPath);
  if (!url) {
    // On a later loop turn, as an answer would come: the window the check came from closes first.
    zq::platform::DispatchQueue::main()->async([tell] { tell(CheckResult::noService, ""); });
    return;
  }
  ZQLog::log(2, TAG, "checkForUpdates: request online version");
  ZQRequest::getJSON(
      *url, "", std::nullopt, std::nullopt,
      [weak, tell](const json& answer) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<std::string> online;
        if (answer.is_object()) {
          const auto data = answer.find("data");
          if (data != answer.end() && data->is_object()) {
            const auto value = data->find("onlineVersion");
            if (value != data->end() && value->is_string()) online = value->get<std::string>();
          }
        }
        // An answer without a version says nothing about updates: the user hears the service failed.
        if (!online || online->empty()) {
          tell(CheckResult::failed, "");
          return;
        }
        self->onlineVersion = online;
        tell(isNewer(*self->onlineVersion, self->appVersion) ? CheckResult::newVersion : CheckResult::upToDate,
             *self->onlineVersion);
      },
      [tell](std::optional<int>, const std::string& text) {
        ZQLog::log(2, TAG, "checkForUpdates failed: " + text);
        tell(CheckResult::failed, "");
      });
}

void ZQUpdateService::handleAnswer(const json& answer) {
  if (!answer.is_object()) return;
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return;
  auto online = data->find("onlineVersion");
  if (online == data->end() || !online->is_string()) return;
  auto enable = data->find("enable");
  if (enable == data->end() || !enable->is_string()) return;

  const bool flag = enable->get<std::string>() != "0";
  ZQPreferenceReview::setReviewEnabled(flag);
  ZQDelegateManager::notify<ZQPreferenceEvent>([flag](ZQPreferenceEvent& listener) { listener.onUpdateEndWithEnable(flag); });
  onlineVersion = online->get<std::string>();

  auto alert = data->find("alert");
  if (flag && ZQServiceSettings::prefersSimplifiedChinese() && alert != data->end() && alert->is_string()) {
    const std::string config = alert->get<std::string>();
    zq::platform::DispatchQueue::main()->asyncAfter(alertDelay, [config] { ZQPreference::setValue(config, kAlertConfigKey); });
  }
}

std::vector<std::string> ZQUpdateService::ignoredVersions() const {
  return ZQUserDefaults::decodable<std::vector<std::string>>(kZQUpdateServiceIgnoreVersionKey, ZQPreference::defaults())
      .value_or(std::vector<std::string>{});
}

void ZQUpdateService::onNotificationClick(const ZQUserNotification& notification) {
  if (notification.activationType == ZQUserNotification::actionButtonClicked) {
    auto list = ignoredVersions();
    if (onlineVersion && std::find(list.begin(), list.end(), *onlineVersion) == list.end()) list.push_back(*onlineVersion);
    ZQUserDefaults::setObject<std::vector<std::string>>(list, kZQUpdateServiceIgnoreVersionKey, ZQPreference::defaults());
    return;
  }
  ZQServiceSettings::openWebURL(QString::fromStdString(ZQServiceSettings::value(ZQServiceSettings::kAppStoreUrlKey)));
}
