// Next and previous entry by play mode.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

ZQPlayMode ZQPlayerPlayListPlayItemPicker::currentPlayMode() const {
  const auto manager = boxManager.lock();
  if (!manager) return ZQPlayMode::listRepeat;
  // The play-mode box is not asked: its presence decides whether the user's choice applies.
  if (!ZQDelegateManager::hasTable()) return ZQPlayMode::listRepeat;
  if (ZQDelegateManager::listeners(ZQDelegateManager::key(kPlayModeBoxRole, manager->id())).empty()) {
    return ZQPlayMode::listRepeat;
  }
  return ZQPlayerPlayModeManager::shared().selectedPlayMode();
}

ZQPlayerPlayListItems ZQPlayerPlayListPlayItemPicker::currentPlayList() const {
  const auto source = dataSource.lock();
  if (!source) return {};
  if (currentPlayMode() == ZQPlayMode::listRandom) return source->shuffleList();
  return source->isPlayingFolerList() ? source->folderTiledPurePlayList() : source->itemList();
}

ZQPlayerPlayListItemRef ZQPlayerPlayListPlayItemPicker::nextItem(bool isAuto) const {
  const auto current = currentPlayItem.lock();
  if (!current) return nullptr;
  const QUrl url = current->fileURL();
  const ZQPlayerPlayListItems list = currentPlayList();
  ZQPlayerPlayListItemRef candidate;
  const long i = ZQPlayerPlayListItemList::indexOf(list, url);
  if (i >= 0) candidate = static_cast<std::size_t>(i) + 1 < list.size() ? list[static_cast<std::size_t>(i) + 1] : list.front();
  if (!isAuto) return candidate;
  switch (currentPlayMode()) {
    case ZQPlayMode::singleOnce: return nullptr;
    case ZQPlayMode::singleRepeat: return ZQPlayerPlayListItemList::find(currentPlayList(), url);
    case ZQPlayMode::listOrder: return isLastItem(url) ? nullptr : candidate;
    case ZQPlayMode::listRepeat:
    case ZQPlayMode::listRandom: return candidate;
  }
  return candidate;
}

ZQPlayerPlayListItemRef ZQPlayerPlayListPlayItemPicker::previousItem() const {
  const auto current = currentPlayItem.lock();
  if (!current) return nullptr;
  return previousItem(current->fileURL(), currentPlayList());
}

bool ZQPlayerPlayListPlayItemPicker::isLastItem(const QUrl& url) const {
  const ZQPlayerPlayListItems list = currentPlayList();
  return !list.empty() && list.back() && list.back()->fileURL() == url;
}

ZQPlayerPlayListItemRef ZQPlayerPlayListPlayItemPicker::previousItem(const QUrl& url,
                                                                      const ZQPlayerPlayListItems& list) {
  if (list.empty()) return nullptr;
  const long i = ZQPlayerPlayListItemList::indexOf(list, url);
  if (i < 0) return nullptr;
  return i == 0 ? list.back() : list[static_cast<std::size_t>(i) - 1];
}
