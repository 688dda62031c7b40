#include "Foundation/Util/AppDelegate/ZQAppDelegateManager.h"

#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

ZQAppDelegateManager& ZQAppDelegateManager::shared() {
  static ZQAppDelegateManager* manager = new ZQAppDelegateManager;  // lives as long as the process
  return *manager;
}

void ZQAppDelegateManager::registerClassNames(const std::vector<std::string>& classNames) {
  for (const auto& name : classNames) {
    auto factory = classFromName(name);
    if (!factory) continue;
    auto object = (*factory)();
    auto module = std::dynamic_pointer_cast<AppDelegateProtocol>(object);
    if (!module) continue;
    ZQLog::log(2, "AppDelegate", "register module " + name);
    module->init();
    delegateArray_.push_back(std::move(module));
  }
}
