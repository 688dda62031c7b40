// Sort orders of the playlist and the remembered choice.
#include "Business/Player/PlayList/Model/ZQPlayerPlayListSortManager.h"

#include <QString>
#include <QStringList>
#include <algorithm>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListStringCompare.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "Platform/Resources/LocalizedStrings.h"

std::optional<ZQPlayListSortType> ZQPlayListSortTypeFromValue(long long value) {
  if (value < 0 || value > 3) return std::nullopt;
  return static_cast<ZQPlayListSortType>(value);
}

ZQPlayerPlayListSortManager& ZQPlayerPlayListSortManager::shared() {
  static ZQPlayerPlayListSortManager* manager = new ZQPlayerPlayListSortManager();
  return *manager;
}

ZQPlayerPlayListSortManager::ZQPlayerPlayListSortManager(zq::platform::UserDefaults* store)
    : store_(store),
      sortTypes_{ZQPlayListSortType::normal, ZQPlayListSortType::fileName, ZQPlayListSortType::duration,
                 ZQPlayListSortType::fileType} {
  sortTitles_ = {
      zq::platform::localizedString("boxes.playlist.sortType.default", "Default"),
      zq::platform::localizedString("boxes.playlist.sortType.name", "Name"),
      zq::platform::localizedString("boxes.playlist.sortType.duration", "Duration"),
      zq::platform::localizedString("boxes.playlist.sortType.type", "Type"),
  };
}

zq::platform::UserDefaults& ZQPlayerPlayListSortManager::store() const {
  return store_ ? *store_ : zq::platform::UserDefaults::standard();
}

std::string ZQPlayerPlayListSortManager::title(ZQPlayListSortType type) const {
  const auto index = static_cast<std::size_t>(type);
  return index < sortTitles_.size() ? sortTitles_[index] : std::string();
}

void ZQPlayerPlayListSortManager::saveSortType(ZQPlayListSortType type) {
  ZQUserDefaults::setObject<int>(static_cast<int>(type), kSortTypeKey, store());
}

void ZQPlayerPlayListSortManager::saveSortIncreaseDecreaseType(ZQPlayListSortIncreaseDecreaseType type) {
  ZQUserDefaults::setObject<int>(static_cast<int>(type), kSortIncreaseDecreaseTypeKey, store());
}

ZQPlayListSortType ZQPlayerPlayListSortManager::storedSortType() const {
  const std::optional<long long> value = ZQUserDefaults::decodable<long long>(kSortTypeKey, store());
  return value ? ZQPlayListSortTypeFromValue(*value).value_or(ZQPlayListSortType::normal) : ZQPlayListSortType::normal;
}

ZQPlayListSortIncreaseDecreaseType ZQPlayerPlayListSortManager::storedSortIncreaseDecreaseType() const {
  const std::optional<long long> value = ZQUserDefaults::decodable<long long>(kSortIncreaseDecreaseTypeKey, store());
  return value == 1 ? ZQPlayListSortIncreaseDecreaseType::decrease : ZQPlayListSortIncreaseDecreaseType::increase;
}

std::string ZQPlayerPlayListSortManager::fileTypeKey(const QUrl& url) {
  const QString name = QString::fromStdString(ZQPlayerPlayListItemList::lastPathComponent(url));
  const QStringList parts = name.split('.', Qt::SkipEmptyParts);
  return parts.isEmpty() ? std::string() : parts.last().toStdString();
}

bool ZQPlayerPlayListSortManager::isOrderedByFileType(const ZQPlayerPlayListItem& a, const ZQPlayerPlayListItem& b,
                                                      bool increase) {
  const int order = ZQPlayerPlayListStringCompare::compare(fileTypeKey(a.fileURL()), fileTypeKey(b.fileURL()));
  return increase ? order < 0 : order > 0;
}

namespace {
template <class Key, class Less>
ZQPlayerPlayListItems stableByKey(const ZQPlayerPlayListItems& items, Key key, Less less, bool increase) {
  using K = decltype(key(*items.front()));
  std::vector<std::pair<K, ZQPlayerPlayListItemRef>> keyed;
  keyed.reserve(items.size());
  for (const auto& item : items) keyed.emplace_back(key(*item), item);
  // Equal keys keep their list order in both directions.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return increase ? less(a.first, b.first) : less(b.first, a.first);
  });
  ZQPlayerPlayListItems result;
  result.reserve(keyed.size());
  for (auto& [k, item] : keyed) result.push_back(std::move(item));
  return result;
}
}  // namespace

ZQPlayerPlayListItems ZQPlayerPlayListSortManager::sortedItems(const ZQPlayerPlayListItems& input,
                                                               ZQPlayListSortType type,
                                                               ZQPlayListSortIncreaseDecreaseType direction) {
  ZQPlayerPlayListItems items;
  for (const auto& item : input) {
    if (item) items.push_back(item);
  }
  if (items.empty()) return items;
  const bool increase = direction == ZQPlayListSortIncreaseDecreaseType::increase;
  switch (type) {
    case ZQPlayListSortType::normal:
      if (!increase) std::reverse(items.begin(), items.end());
      return items;
    case ZQPlayListSortType::fileName:
      return stableByKey(
          items, [](const ZQPlayerPlayListItem& i) { return ZQPlayerPlayListStringCompare::sortKey(i.fileName()); },
          ZQPlayerPlayListStringCompare::keyLess, increase);
    case ZQPlayListSortType::duration:
      return stableByKey(items, [](const ZQPlayerPlayListItem& i) { return i.duration(); },
                         [](int64_t a, int64_t b) { return a < b; }, increase);
    case ZQPlayListSortType::fileType:
      return stableByKey(
          items, [](const ZQPlayerPlayListItem& i) { return ZQPlayerPlayListStringCompare::sortKey(fileTypeKey(i.fileURL())); },
          ZQPlayerPlayListStringCompare::keyLess, increase);
  }
  return items;
}
