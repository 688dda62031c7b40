// The persistent default playlist.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListStringCompare.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {
constexpr const char* kLogTag = "PlayList";

using Snapshots = std::vector<ZQPlayerPlayListItem::Snapshot>;

Snapshots snapshotsOf(const ZQPlayerPlayListItems& items) {
  Snapshots snapshots;
  snapshots.reserve(items.size());
  for (const auto& item : items) {
    if (item) snapshots.push_back(item->snapshot());
  }
  return snapshots;
}

// Local entries and network addresses by their stored URL text, for lookups in linear time.
std::unordered_set<std::string> urlSet(const ZQPlayerPlayListItems& items) {
  std::unordered_set<std::string> set;
  set.reserve(items.size() * 2);
  for (const auto& item : items) {
    if (item) set.insert(ZQPlayerPlayListItemList::urlText(item->fileURL()));
  }
  return set;
}

bool keptOnLoad(const ZQPlayerPlayListItem& item) {
  const QUrl url = item.fileURL();
  if (ZQPlayerPlayListItemList::urlText(url).rfind("http", 0) == 0) return true;
  const std::string path = url.path(QUrl::FullyDecoded).toStdString();
  if (path.find("/.Trash/") != std::string::npos) return false;
  // A file absent now (an unmounted drive, a network share not yet up) keeps its entry: it plays again
  // when it comes back, and only the user removes it.
  return url.isLocalFile();
}
}  // namespace

ZQPlayerPlayListDefaultDataSource::ZQPlayerPlayListDefaultDataSource(zq::platform::UserDefaults* store)
    : ZQPlayerPlayListBaseDataSource(""),
      store_(store),
      fileStore_(std::make_shared<ZQPlayerPlayListStore>(store ? ZQPlayerPlayListStore::pathsBeside(store->filePath())
                                                               : ZQPlayerPlayListStore::standardPaths())),
      writeTimer_(std::make_shared<WriteTimer>()),
      queue_(zq::platform::DispatchQueue::serial(kWriteQueueLabel)) {
  writeTimer_->owner = this;
}

ZQPlayerPlayListDefaultDataSource::~ZQPlayerPlayListDefaultDataSource() {
  // Saves already asked for are stored before the store they write to may go.
  waitForPendingWrites();
  writeTimer_->owner = nullptr;
}

zq::platform::UserDefaults& ZQPlayerPlayListDefaultDataSource::store() const {
  return store_ ? *store_ : zq::platform::UserDefaults::standard();
}

void ZQPlayerPlayListDefaultDataSource::loadPlayList(std::function<void()> completion) {
  if (!innerList_.empty() && hasReadStorage_) {
    if (completion) completion();
    return;
  }
  if (completion) pendingLoadCompletions_.push_back(std::move(completion));
  // One read at a time: later callers wait for the same answer.
  if (readInFlight_) return;
  readInFlight_ = true;
  std::weak_ptr<ZQPlayerPlayListDefaultDataSource> weak = weak_from_this();
  readCache([weak, self = this, unowned = weak.expired()](ZQPlayerPlayListItems stored) {
    // A data source not held by a shared_ptr cannot be watched; it must outlive the read.
    const auto holder = weak.lock();
    ZQPlayerPlayListDefaultDataSource* live = unowned ? self : holder.get();
    if (!live) return;
    live->readInFlight_ = false;
    live->takeStoredList(stored);
    auto completions = std::move(live->pendingLoadCompletions_);
    live->pendingLoadCompletions_.clear();
    for (auto& done : completions) done();
  });
}

void ZQPlayerPlayListDefaultDataSource::takeStoredList(const ZQPlayerPlayListItems& stored) {
  // Entries added before the stored list arrived stay in front of it.
  ZQPlayerPlayListItems merged = innerList_;
  merged.reserve(innerList_.size() + stored.size());
  std::unordered_set<std::string> listed = urlSet(innerList_);
  std::unordered_set<std::string> removed;
  for (const auto& url : removedBeforeRead_) removed.insert(ZQPlayerPlayListItemList::urlText(url));
  for (const auto& item : stored) {
    const QUrl url = item->fileURL();
    std::string text = ZQPlayerPlayListItemList::urlText(url);
    if (removed.count(text)) {
      ZQBookMark::remove(url);
      continue;
    }
    if (!listed.insert(std::move(text)).second) continue;
    merged.push_back(item);
  }
  removedBeforeRead_.clear();
  hasReadStorage_ = true;
  innerList_ = std::move(merged);
  reloadPlayList(innerList_);
  if (saveHeld_) {
    saveHeld_ = false;
    enqueueWrite();
  }
}

void ZQPlayerPlayListDefaultDataSource::readCache(std::function<void(ZQPlayerPlayListItems)> completion) {
  zq::platform::UserDefaults* store = &this->store();
  // The stored list is read on the write queue, after every save requested before it.
  queue_->async([store, fileStore = fileStore_, completion = std::move(completion)]() mutable {
    ZQPlayerPlayListStore::Parsed parsed = fileStore->load(*store, kCacheKey, kUnreadableKeyPrefix);
    zq::platform::DispatchQueue::global()->async(
        [items = std::move(parsed.items), completion = std::move(completion)]() mutable {
          ZQPlayerPlayListItems kept;
          kept.reserve(items.size());
          for (auto& item : items) {
            if (keptOnLoad(*item)) kept.push_back(std::move(item));
          }
          zq::platform::DispatchQueue::main()->async(
              [kept = std::move(kept), completion = std::move(completion)]() mutable {
                if (completion) completion(std::move(kept));
              });
        });
  });
}

bool ZQPlayerPlayListDefaultDataSource::isPlayable(const ZQPlayerPlayListItem& item) {
  const QUrl url = item.fileURL();
  if (url.isLocalFile()) return !ZQPlayerPlayListItem::isPlaceholderURL(url);
  return ZQPlayerPlayListItemList::urlText(url).rfind("http", 0) == 0;
}

void ZQPlayerPlayListDefaultDataSource::sortItemsInPlace(ZQPlayerPlayListItems& items) {
  std::vector<std::pair<QCollatorSortKey, ZQPlayerPlayListItemRef>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) {
    // An entry still without a name sorts by the name it will be given.
    std::string name = item ? item->fileName() : std::string();
    if (name.empty() && item) name = ZQPlayerPlayListItemList::lastPathComponent(item->fileURL());
    keyed.emplace_back(ZQPlayerPlayListStringCompare::sortKey(name), item);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return ZQPlayerPlayListStringCompare::keyLess(a.first, b.first);
  });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

ZQPlayerPlayListItems ZQPlayerPlayListDefaultDataSource::add(const ZQPlayerPlayListItems& items) {
  if (items.empty()) return {};
  ZQPlayerPlayListItems sorted;
  sorted.reserve(items.size());
  for (const auto& item : items) {
    if (item) sorted.push_back(item);
  }
  sortItemsInPlace(sorted);
  ZQPlayerPlayListItems collected;
  // One set for the list and what is being added, so thousands of entries are added in linear time.
  std::unordered_set<std::string> listed = urlSet(innerList_);
  for (const auto& item : sorted) {
    if (!isPlayable(*item)) continue;
    const QUrl url = item->fileURL();
    // A URL given twice is added once.
    if (!listed.insert(ZQPlayerPlayListItemList::urlText(url)).second) continue;
    if (item->fileName().empty()) item->setFileName(ZQPlayerPlayListItemList::lastPathComponent(url));
    ZQBookMark::save(url);
    collected.push_back(item);
  }
  if (!collected.empty()) {
    insertAtFront(collected);
    save(true);
  }
  return sorted;
}

void ZQPlayerPlayListDefaultDataSource::insert(const ZQPlayerPlayListItemRef& item) {
  if (!item || !isPlayable(*item)) return;
  const QUrl url = item->fileURL();
  if (ZQPlayerPlayListItemList::contains(innerList_, url)) return;
  if (item->fileName().empty()) item->setFileName(ZQPlayerPlayListItemList::lastPathComponent(url));
  ZQBookMark::save(url);
  insertAtFront({item});
  save(true);
}

bool ZQPlayerPlayListDefaultDataSource::lists(const QUrl& url) const {
  return ZQPlayerPlayListItemList::contains(innerList_, url);
}

void ZQPlayerPlayListDefaultDataSource::moveToFront(const QUrl& url) {
  // The same URL is found without writing out every entry's text; the text finds one spelt otherwise.
  auto at = std::find_if(innerList_.begin(), innerList_.end(),
                         [&](const ZQPlayerPlayListItemRef& item) { return item && item->fileURL() == url; });
  if (at == innerList_.end()) {
    const std::string text = ZQPlayerPlayListItemList::urlText(url);
    at = std::find_if(innerList_.begin(), innerList_.end(), [&](const ZQPlayerPlayListItemRef& item) {
      return item && ZQPlayerPlayListItemList::urlText(item->fileURL()) == text;
    });
  }
  if (at == innerList_.end() || at == innerList_.begin()) return;
  std::rotate(innerList_.begin(), at, std::next(at));
  save(true);
}

void ZQPlayerPlayListDefaultDataSource::insertAtFront(const ZQPlayerPlayListItems& items) {
  innerList_.insert(innerList_.begin(), items.begin(), items.end());
}

void ZQPlayerPlayListDefaultDataSource::remove(const ZQPlayerPlayListItems& items) {
  if (items.empty()) return;
  std::vector<QUrl> urls;
  urls.reserve(items.size());
  for (const auto& item : items) {
    if (item) urls.push_back(item->fileURL());
  }
  const std::unordered_set<std::string> gone = urlSet(items);
  ZQPlayerPlayListItems kept;
  kept.reserve(innerList_.size());
  for (const auto& entry : innerList_) {
    const QUrl url = entry->fileURL();
    if (!gone.count(ZQPlayerPlayListItemList::urlText(url))) {
      kept.push_back(entry);
      continue;
    }
    ZQBookMark::remove(url);
  }
  if (!hasReadStorage_) {
    // Entries of the stored list that is still on its way leave with it.
    removedBeforeRead_.insert(removedBeforeRead_.end(), urls.begin(), urls.end());
    innerList_ = std::move(kept);
    save(true);
    return;
  }
  if (kept.size() == innerList_.size()) return;
  innerList_ = std::move(kept);
  save(true);
}

void ZQPlayerPlayListDefaultDataSource::save(bool refresh) {
  if (refresh) reloadPlayList(innerList_);
  // Writing before the stored list was read would replace it: hold the save until it arrives.
  if (!hasReadStorage_) {
    saveHeld_ = true;
    loadPlayList(nullptr);
    return;
  }
  enqueueWrite();
}

void ZQPlayerPlayListDefaultDataSource::enqueueWrite() {
  // What is stored is the list as of the last save, even when it is written later.
  waitingSnapshots_ = snapshotsOf(innerList_);
  if (writeWaiting_) return;
  writeWaiting_ = true;
  zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(kCoalesceMs), [timer = writeTimer_] {
    if (timer->owner) timer->owner->flushWrite();
  });
}

void ZQPlayerPlayListDefaultDataSource::flushWrite() {
  if (!writeWaiting_) return;
  writeWaiting_ = false;
  queue_->async([fileStore = fileStore_, snapshots = std::move(waitingSnapshots_)] { fileStore->write(snapshots); });
  waitingSnapshots_.clear();
}

void ZQPlayerPlayListDefaultDataSource::writeCache(const ZQPlayerPlayListItems& items) {
  fileStore_->write(snapshotsOf(items));
}

void ZQPlayerPlayListDefaultDataSource::waitForPendingWrites() {
  flushWrite();
  queue_->sync([] {});
}
