// Search lists over the default playlist's entries.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"

#include <algorithm>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

ZQPlayerPlayListTemporaryDataSource::ZQPlayerPlayListTemporaryDataSource(
    std::string playListID, std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList,
    zq::platform::UserDefaults* store)
    : ZQPlayerPlayListBaseDataSource(std::move(playListID)), defaultList_(std::move(defaultList)), store_(store) {}

std::shared_ptr<ZQPlayerPlayListDefaultDataSource> ZQPlayerPlayListTemporaryDataSource::defaultList() const {
  return defaultList_ ? defaultList_ : ZQPlayerPlayListManager::shared().defaultDataSource();
}

zq::platform::UserDefaults& ZQPlayerPlayListTemporaryDataSource::store() const {
  return store_ ? *store_ : zq::platform::UserDefaults::standard();
}

void ZQPlayerPlayListTemporaryDataSource::setItems(const ZQPlayerPlayListItems& items, bool save) {
  innerList_ = items;
  reloadPlayList(innerList_);
  if (!save) return;
  std::vector<QUrl> urls;
  urls.reserve(innerList_.size());
  for (const auto& item : innerList_) urls.push_back(item->fileURL());
  ZQUserDefaults::setObject<std::vector<QUrl>>(urls, cacheKey(), store());
}

void ZQPlayerPlayListTemporaryDataSource::loadPlayList(std::function<void()> completion) {
  if (innerList_.empty()) {
    if (auto stored = ZQUserDefaults::decodable<std::vector<QUrl>>(cacheKey(), store())) {
      // The default list's order decides; a URL stored twice gives its entry twice.
      ZQPlayerPlayListItems result;
      for (const auto& entry : defaultList()->innerList()) {
        const QUrl url = entry->fileURL();
        for (const QUrl& storedURL : *stored) {
          if (storedURL == url) result.push_back(entry);
        }
      }
      innerList_ = std::move(result);
      reloadPlayList(innerList_);
    }
  }
  if (completion) completion();
}

void ZQPlayerPlayListTemporaryDataSource::remove(const ZQPlayerPlayListItems& items) {
  if (items.empty()) return;
  defaultList()->remove(items);
  std::vector<QUrl> urls;
  for (const auto& item : items) {
    if (item) urls.push_back(item->fileURL());
  }
  ZQPlayerPlayListItems kept;
  for (const auto& entry : innerList_) {
    if (std::find(urls.begin(), urls.end(), entry->fileURL()) == urls.end()) kept.push_back(entry);
  }
  if (kept.size() < innerList_.size()) setItems(kept, true);
}
