#pragma once
// Picks the entry that plays after or before the current one, by the play mode. Short-lived:
// made for each decision; holds its data source, window and entry weakly and changes nothing.
#include <QUrl>
#include <memory>

#include "Business/Player/PlayList/Model/ZQPlayMode.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListDataSourceProtocol.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListItem.h"

class ZQPlayerBoxManager;

class ZQPlayerPlayListPlayItemPicker {
 public:
  // The bus role whose presence in the window makes the user's play mode apply.
  static constexpr const char* kPlayModeBoxRole = "ZQPlayerPlayModeBoxInterface";

  ZQPlayerPlayListPlayItemPicker() = default;

  std::weak_ptr<ZQPlayerPlayListDataSourceProtocol> dataSource;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::weak_ptr<ZQPlayerPlayListItem> currentPlayItem;

  // The shared selection when the window has a play-mode box, else listRepeat.
  ZQPlayMode currentPlayMode() const;
  // shuffleList in random mode, else the folder view's entries while it shows, else itemList.
  ZQPlayerPlayListItems currentPlayList() const;
  // isAuto: the medium ended by itself.
  ZQPlayerPlayListItemRef nextItem(bool isAuto) const;
  ZQPlayerPlayListItemRef previousItem() const;
  bool isLastItem(const QUrl& url) const;
  // The entry before the first one with the URL, wrapping to the last; none when absent.
  static ZQPlayerPlayListItemRef previousItem(const QUrl& url, const ZQPlayerPlayListItems& list);
};
