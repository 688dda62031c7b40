#pragma once
// Folder grouping of a list (one group per folder holding files, one "URL" group for network
// entries) and the shuffled order for random play. The processors keep no state.
#include <QUrl>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"

class ZQPlayerFolderPlayListItem {
 public:
  static constexpr const char* kNetworkGroupName = "URL";

  ZQPlayerFolderPlayListItem(std::string name, std::string path) : name(std::move(name)), path(std::move(path)) {}

  // Last path component of the folder; "URL" for network entries.
  std::string name;
  // Absolute URL text of the folder ending in "/"; "URL" for network entries.
  std::string path;
  ZQPlayerPlayListItems items;
  // Only the panel changes this, then asks the data source to rebuild its tiled lists.
  bool isExpanded = false;
};

using ZQPlayerFolderPlayListItemRef = std::shared_ptr<ZQPlayerFolderPlayListItem>;
using ZQPlayerFolderPlayListItems = std::vector<ZQPlayerFolderPlayListItemRef>;
// A row of the folder view: a group header or an entry.
using ZQPlayerFolderTiledElement = std::variant<ZQPlayerFolderPlayListItemRef, ZQPlayerPlayListItemRef>;
using ZQPlayerFolderTiledList = std::vector<ZQPlayerFolderTiledElement>;
struct ZQPlayerUrlHash {
  std::size_t operator()(const QUrl& url) const { return qHash(url); }
};
// fileURL -> index of the entry within its group.
using ZQPlayerFolderRelativeIndexCache = std::unordered_map<QUrl, int, ZQPlayerUrlHash>;

class ZQPlayerPlayListFolderProcessor {
 public:
  ZQPlayerPlayListFolderProcessor() = delete;
  // New, collapsed groups: the network group first (when it has entries), then the folders in
  // the order of their first entries.
  static ZQPlayerFolderPlayListItems group(const ZQPlayerPlayListItems& list);
  // Each group, followed by its entries when it is expanded.
  static ZQPlayerFolderTiledList tiledList(const ZQPlayerFolderPlayListItems& groups);
  // The entries of all groups, group after group, expanded or not.
  static ZQPlayerPlayListItems pureList(const ZQPlayerFolderPlayListItems& groups);
  static ZQPlayerFolderRelativeIndexCache relativeIndexCache(const ZQPlayerFolderPlayListItems& groups);
};

class ZQPlayerPlayListShuffleProcessor {
 public:
  ZQPlayerPlayListShuffleProcessor() = delete;
  // A new random permutation of the list, in place.
  static void shuffle(ZQPlayerPlayListItems& list);
};
