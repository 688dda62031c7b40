#include "Business/Services/Update/ZQUpdateAppDelegate.h"

#include <QCoreApplication>

#include "Business/Preference/Module/ZQPreferenceInterface.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Services/Update/ZQUpdateService.h"
#include "Business/Services/Update/ZQUpdateWindow.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQUpdateAppDelegate::init() {
  ZQUpdateWindowController::registerScene();
  // The preferences ask the online-version check at launch through the bus.
  ZQDelegateManager::registerListener<ZQUpdateServiceInterface>(std::static_pointer_cast<ZQUpdateServiceInterface>(ZQUpdateService::shared()));
  auto self = std::static_pointer_cast<ZQPreferenceEvent>(shared_from_this());
  auto preferences = ZQDelegateManager::delegates<ZQPreferenceInterface>();
  if (preferences && !preferences->empty()) {
    for (auto& module : *preferences) module->addEventObserver(self);
  } else {
    ZQDelegateManager::registerListener<ZQPreferenceEvent>(self);
  }
}

void ZQUpdateAppDelegate::onUpdateEndWithEnable(bool enable) {
  ZQLog::log(2, TAG, std::string("function check: onUpdateEndWithEnable(_:) ") + (enable ? "true" : "false"));
  if (!windowController_) windowController_ = ZQSceneRegistry::instantiate(ZQUpdateWindowController::kSceneIdentifier);
  if (QCoreApplication::applicationVersion() != QLatin1String(kWhatsNewVersion)) return;
  const std::string flagKey = shownFlagKey();
  if (ZQPreference::defaults().boolForKey(flagKey) || !enable) return;
  if (windowController_) windowController_->showWindow();
  ZQPreference::setValue(true, flagKey);
}
