#include "Business/Player/Boxes/PlayList/Module/History/ZQPlayerPlayListHistoryManager.h"

#include <algorithm>

#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

ZQPlayerPlayListHistoryManager& ZQPlayerPlayListHistoryManager::shared() {
  static ZQPlayerPlayListHistoryManager* instance = new ZQPlayerPlayListHistoryManager();
  return *instance;
}

ZQPlayerPlayListHistoryManager::ZQPlayerPlayListHistoryManager() { reload(); }

void ZQPlayerPlayListHistoryManager::reload() {
  cacheList = ZQUserDefaults::decodable<std::vector<std::string>>(kCacheKey).value_or(std::vector<std::string>{});
}

void ZQPlayerPlayListHistoryManager::remove(const std::string& keyword) {
  if (keyword.empty()) return;
  cacheList.erase(std::remove(cacheList.begin(), cacheList.end(), keyword), cacheList.end());
  save();
}

void ZQPlayerPlayListHistoryManager::save() {
  ZQUserDefaults::setObject<std::vector<std::string>>(cacheList, kCacheKey);
}
