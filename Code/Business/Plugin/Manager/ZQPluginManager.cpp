// The plug-in manager's creation: the stored records, nothing started.
#include "Business/Plugin/Manager/ZQPluginManager.h"

#include "Foundation/Util/Log/ZQLog.h"

ZQPluginManager& ZQPluginManager::shared() {
  static ZQPluginManager manager(zq::platform::UserDefaults::standard());
  return manager;
}

ZQPluginManager::ZQPluginManager(zq::platform::UserDefaults& store)
    : pluginInfos_(ZQPluginStore::loadInfoList(store)), accelerateConfiguration_(ZQPluginStore::loadAccelerate(store)) {
  ZQLog::log(2, "Plugin", "plug-in list read: " + std::to_string(pluginInfos_.size()) + " entries, none started");
}
