// The plug-in module's launch, activation and reopen handling.
#include "Business/Plugin/Module/ZQPluginAppDelegate.h"

#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQPluginAppDelegate::init() {
  const auto self = shared_from_this();
  const std::string pluginKey = ZQDelegateManager::key(ZQPluginInterface::key);
  const std::string appEventKey = ZQDelegateManager::key(ZQPlayerAppEvent::key);
  ZQDelegateManager::sync([&] {
    ZQDelegateManager::addListener(std::static_pointer_cast<void>(std::static_pointer_cast<ZQPluginInterface>(self)),
                                   pluginKey);
    ZQDelegateManager::addListener(std::static_pointer_cast<void>(std::static_pointer_cast<ZQPlayerAppEvent>(self)),
                                   appEventKey);
  });
}

void ZQPluginAppDelegate::applicationDidFinishLaunching() {
  ZQLog::log(2, TAG, "function check: applicationDidFinishLaunching(_:)");
  isBecomeActiveByLaunch_ = true;
  ZQPluginManager::shared().setDelegate(std::static_pointer_cast<ZQPluginManagerDelegate>(shared_from_this()));
}

void ZQPluginAppDelegate::applicationDidBecomeActive() {
  if (isBecomeActiveByLaunch_) {
    isBecomeActiveByLaunch_ = false;
    return;
  }
  ZQLog::log(2, TAG, "applicationDidBecomeActive: " + std::to_string(ZQPluginManager::shared().pluginInfos().size()) +
                         " plug-ins listed");
}

void ZQPluginAppDelegate::windowDidReopen() {
  if (manageWindowController_) manageWindowController_->showWindow();
}
