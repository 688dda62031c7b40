// The check-for-updates action.
#include "Business/Preference/Actions/ZQPreferenceCheckUpdateLogic.h"

#include "Business/Preference/Module/ZQPreferenceInterface.h"
#include "Business/Protocols/ZQUpdateServiceInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQPreferenceCheckUpdateLogic::valueDidChange(const zq::platform::DefaultsValue&, const std::string&) {
  const auto services = ZQDelegateManager::delegates<ZQUpdateServiceInterface>();
  if (services && !services->empty()) {
    for (const auto& service : *services) service->checkForUpdates();
  } else {
    ZQLog::log(2, "ZQPreferenceCheckUpdateLogic", "no update service: the update check is skipped");
  }
  // The update window takes the user's attention; the preference window goes either way.
  ZQDelegateManager::notify<ZQPreferenceInterface>([](ZQPreferenceInterface& module) { module.closePreferenceWindow(); });
}
