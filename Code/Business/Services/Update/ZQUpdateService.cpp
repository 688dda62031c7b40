#include "Business/Services/Update/ZQUpdateService.h"

#include <QCoreApplication>
#include <mutex>

#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Business/Services/Common/ZQServiceSettings.h"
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
