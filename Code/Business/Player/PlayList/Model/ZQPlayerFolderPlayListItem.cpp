// Folder groups of a list and the shuffled order.
#include "Business/Player/PlayList/Model/ZQPlayerFolderPlayListItem.h"

#include <QHash>
#include <algorithm>
#include <random>
#include <unordered_map>

namespace {
// The URL of the folder that holds a file URL, ending in "/".
QUrl folderURL(const QUrl& fileURL) {
  QString path = fileURL.path(QUrl::FullyEncoded);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  const qsizetype slash = path.lastIndexOf('/');
  QUrl folder = fileURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
  folder.setPath(slash < 0 ? QStringLiteral("/") : path.left(slash + 1), QUrl::TolerantMode);
  return folder;
}
}  // namespace

ZQPlayerFolderPlayListItems ZQPlayerPlayListFolderProcessor::group(const ZQPlayerPlayListItems& list) {
  ZQPlayerFolderPlayListItems result;
  auto network = std::make_shared<ZQPlayerFolderPlayListItem>(ZQPlayerFolderPlayListItem::kNetworkGroupName,
                                                               ZQPlayerFolderPlayListItem::kNetworkGroupName);
  result.push_back(network);
  std::unordered_map<std::string, ZQPlayerFolderPlayListItemRef> byFolder;
  // Entries of one folder lie together: the folder's URL is made once per folder, not per entry.
  QHash<QString, ZQPlayerFolderPlayListItemRef> byParent;
  for (const auto& item : list) {
    if (!item) continue;
    const QUrl url = item->fileURL();
    if (!url.isLocalFile()) {
      network->items.push_back(item);
      continue;
    }
    QString path = url.path(QUrl::FullyEncoded);
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    const QString parent = url.host() + QLatin1Char('\n') + path.left(path.lastIndexOf('/') + 1);
    auto& known = byParent[parent];
    if (!known) {
      const QUrl folder = folderURL(url);
      const std::string key = ZQPlayerPlayListItemList::urlText(folder);
      auto& group = byFolder[key];
      if (!group) {
        group = std::make_shared<ZQPlayerFolderPlayListItem>(ZQPlayerPlayListItemList::lastPathComponent(folder), key);
        result.push_back(group);
      }
      known = group;
    }
    known->items.push_back(item);
  }
  if (network->items.empty()) result.erase(result.begin());
  return result;
}

ZQPlayerFolderTiledList ZQPlayerPlayListFolderProcessor::tiledList(const ZQPlayerFolderPlayListItems& groups) {
  ZQPlayerFolderTiledList tiled;
  for (const auto& group : groups) {
    tiled.emplace_back(group);
    if (!group->isExpanded) continue;
    for (const auto& item : group->items) tiled.emplace_back(item);
  }
  return tiled;
}

ZQPlayerPlayListItems ZQPlayerPlayListFolderProcessor::pureList(const ZQPlayerFolderPlayListItems& groups) {
  ZQPlayerPlayListItems pure;
  for (const auto& group : groups) pure.insert(pure.end(), group->items.begin(), group->items.end());
  return pure;
}

ZQPlayerFolderRelativeIndexCache ZQPlayerPlayListFolderProcessor::relativeIndexCache(
    const ZQPlayerFolderPlayListItems& groups) {
  ZQPlayerFolderRelativeIndexCache cache;
  std::size_t count = 0;
  for (const auto& group : groups) count += group->items.size();
  cache.reserve(count);
  for (const auto& group : groups) {
    for (std::size_t j = 0; j < group->items.size(); ++j) cache[group->items[j]->fileURL()] = static_cast<int>(j);
  }
  return cache;
}

void ZQPlayerPlayListShuffleProcessor::shuffle(ZQPlayerPlayListItems& list) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::shuffle(list.begin(), list.end(), generator);
}
