#pragma once
// The orders of the playlist panel's sort popover, the remembered choice and the ordering
// itself, which the playlist box applies to a data source's innerList.
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"
#include "Platform/Defaults/UserDefaults.h"

enum class ZQPlayListSortType : int { normal = 0, fileName = 1, duration = 2, fileType = 3 };
enum class ZQPlayListSortIncreaseDecreaseType : int { increase = 0, decrease = 1 };

// None outside 0-3.
std::optional<ZQPlayListSortType> ZQPlayListSortTypeFromValue(long long value);

class ZQPlayerPlayListSortManager {
 public:
  static constexpr const char* kSortTypeKey = "kSortTypeKey";
  static constexpr const char* kSortIncreaseDecreaseTypeKey = "kSortIncreaseDecreaseTypeKey";

  static ZQPlayerPlayListSortManager& shared();
  // Over the standard defaults unless a store is given.
  explicit ZQPlayerPlayListSortManager(zq::platform::UserDefaults* store = nullptr);

  // normal, fileName, duration, fileType: the popover's rows.
  const std::vector<ZQPlayListSortType>& sortTypes() const { return sortTypes_; }
  // Localised titles indexed by the type's value.
  const std::vector<std::string>& sortTitles() const { return sortTitles_; }
  std::string title(ZQPlayListSortType type) const;

  void saveSortType(ZQPlayListSortType type);
  void saveSortIncreaseDecreaseType(ZQPlayListSortIncreaseDecreaseType type);
  // The stored choice: normal when absent, unreadable or out of range.
  ZQPlayListSortType storedSortType() const;
  // decrease only when 1 is stored.
  ZQPlayListSortIncreaseDecreaseType storedSortIncreaseDecreaseType() const;

  // Last "."-separated part of the URL's last path component (empty parts dropped).
  static std::string fileTypeKey(const QUrl& url);
  // Whether a goes before b in the file-type order of the given direction (strictly).
  static bool isOrderedByFileType(const ZQPlayerPlayListItem& a, const ZQPlayerPlayListItem& b, bool increase);
  // The entries in the chosen order: normal keeps or reverses the list, the keyed orders are
  // stable in both directions.
  static ZQPlayerPlayListItems sortedItems(const ZQPlayerPlayListItems& items, ZQPlayListSortType type,
                                           ZQPlayListSortIncreaseDecreaseType direction);

 private:
  zq::platform::UserDefaults& store() const;
  zq::platform::UserDefaults* store_;
  std::vector<ZQPlayListSortType> sortTypes_;
  std::vector<std::string> sortTitles_;
};
