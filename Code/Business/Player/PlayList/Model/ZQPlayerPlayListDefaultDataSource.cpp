// The persistent default playlist.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDefaultDataSource.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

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

void storeSnapshots(const Snapshots& snapshots, zq::platform::UserDefaults& store) {
  ZQJson array = ZQJson::array();
  for (const auto& snapshot : snapshots) array.push_back(snapshot.toJson());
  std::optional<zq::platform::DefaultsBytes> data = zq_json_detail::dump(array);
  // A list that does not encode leaves the previous one stored.
  if (!data) return;
  store.set(ZQPlayerPlayListDefaultDataSource::kCacheKey, std::move(*data));
}

// What the stored value holds: the entries, and whether it had to be kept aside.
struct StoredList {
  ZQPlayerPlayListItems items;
  bool unreadable = false;
};

StoredList decodeStoredList(const zq::platform::DefaultsValue& value) {
  StoredList result;
  const zq::platform::DefaultsBytes* bytes = value.get<zq::platform::DefaultsBytes>();
  const std::optional<ZQJson> json = bytes ? zq_json_detail::parse(*bytes) : std::nullopt;
  if (!json || !json->is_array()) {
    result.unreadable = true;
    return result;
  }
  for (const ZQJson& element : *json) {
    // Entries that read are kept; one that does not makes the stored list worth keeping aside.
    if (auto item = ZQPlayerPlayListItem::fromJson(element)) {
      result.items.push_back(std::move(item));
    } else {
      result.unreadable = true;
    }
  }
  return result;
}

void keepAside(const zq::platform::DefaultsValue& value, zq::platform::UserDefaults& store) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string key = ZQPlayerPlayListDefaultDataSource::kUnreadableKeyPrefix + std::to_string(seconds);
  for (int n = 1; store.object(key); ++n) key = ZQPlayerPlayListDefaultDataSource::kUnreadableKeyPrefix +
                                               std::to_string(seconds) + "-" + std::to_string(n);
  store.set(key, value);
  ZQLog::log(3, kLogTag, "the stored playlist did not read as a whole; kept it as " + key);
}

bool keptOnLoad(const ZQPlayerPlayListItem& item) {
  const QUrl url = item.fileURL();
  if (ZQPlayerPlayListItemList::urlText(url).rfind("http", 0) == 0) return true;
  const std::string path = url.path(QUrl::FullyDecoded).toStdString();
  if (path.find("/.Trash/") != std::string::npos) return false;
  std::error_code error;
  return url.isLocalFile() && std::filesystem::exists(url.toLocalFile().toStdString(), error);
}
}  // namespace

ZQPlayerPlayListDefaultDataSource::ZQPlayerPlayListDefaultDataSource(zq::platform::UserDefaults* store)
    : ZQPlayerPlayListBaseDataSource(""), store_(store), queue_(zq::platform::DispatchQueue::serial(kWriteQueueLabel)) {}

ZQPlayerPlayListDefaultDataSource::~ZQPlayerPlayListDefaultDataSource() {
  // Saves already asked for are stored before the store they write to may go.
  waitForPendingWrites();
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
  for (const auto& item : stored) {
    const QUrl url = item->fileURL();
    if (ZQPlayerPlayListItemList::contains(merged, url)) continue;
    if (std::find(removedBeforeRead_.begin(), removedBeforeRead_.end(), url) != removedBeforeRead_.end()) {
      ZQBookMark::remove(url);
      continue;
    }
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
  // The stored value is taken on the write queue, after every save requested before it.
  queue_->async([store, completion = std::move(completion)]() mutable {
    std::optional<zq::platform::DefaultsValue> value = store->object(kCacheKey);
    StoredList stored;
    if (value) {
      stored = decodeStoredList(*value);
      // Kept aside before anything can be written over it.
      if (stored.unreadable) keepAside(*value, *store);
    }
    zq::platform::DispatchQueue::global()->async(
        [items = std::move(stored.items), completion = std::move(completion)]() mutable {
          ZQPlayerPlayListItems kept;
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
  std::vector<std::pair<std::string, ZQPlayerPlayListItemRef>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) {
    // An entry still without a name sorts by the name it will be given.
    std::string name = item ? item->fileName() : std::string();
    if (name.empty() && item) name = ZQPlayerPlayListItemList::lastPathComponent(item->fileURL());
    keyed.emplace_back(std::move(name), item);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return ZQPlayerPlayListStringCompare::compare(a.first, b.first) < 0;
  });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

ZQPlayerPlayListItems ZQPlayerPlayListDefaultDataSource::add(const ZQPlayerPlayListItems& items) {
  if (items.empty()) return {};
  ZQPlayerPlayListItems sorted;
  for (const auto& item : items) {
    if (item) sorted.push_back(item);
  }
  sortItemsInPlace(sorted);
  ZQPlayerPlayListItems collected;
  for (const auto& item : sorted) {
    if (!isPlayable(*item)) continue;
    const QUrl url = item->fileURL();
    // A URL given twice is added once.
    if (ZQPlayerPlayListItemList::contains(innerList_, url) || ZQPlayerPlayListItemList::contains(collected, url)) {
      continue;
    }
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

void ZQPlayerPlayListDefaultDataSource::insertAtFront(const ZQPlayerPlayListItems& items) {
  innerList_.insert(innerList_.begin(), items.begin(), items.end());
}

void ZQPlayerPlayListDefaultDataSource::remove(const ZQPlayerPlayListItems& items) {
  if (items.empty()) return;
  std::vector<QUrl> urls;
  for (const auto& item : items) {
    if (item) urls.push_back(item->fileURL());
  }
  ZQPlayerPlayListItems kept;
  for (const auto& entry : innerList_) {
    const QUrl url = entry->fileURL();
    if (std::find(urls.begin(), urls.end(), url) == urls.end()) {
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
  zq::platform::UserDefaults* store = &this->store();
  queue_->async([store, snapshots = snapshotsOf(innerList_)] { storeSnapshots(snapshots, *store); });
}

void ZQPlayerPlayListDefaultDataSource::writeCache(const ZQPlayerPlayListItems& items) {
  storeSnapshots(snapshotsOf(items), store());
}

void ZQPlayerPlayListDefaultDataSource::waitForPendingWrites() {
  queue_->sync([] {});
}
