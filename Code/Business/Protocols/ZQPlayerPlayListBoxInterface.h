#pragma once
// The playlist box of one player window, under "ZQPlayerPlayListBoxInterface/<window id>". An
// operation a stand-in does not override answers as a window without a playlist would: nothing
// happens, queries give none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUrl>

#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"

class ZQPlayerPlayListItem;
class ZQPlayerPlayListDataSourceProtocol;
class ZQPlayerPlayListPlayItemPicker;
class ZQPlayerPlayListView;

class ZQPlayerPlayListBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerPlayListBoxInterface";
  virtual ~ZQPlayerPlayListBoxInterface() = default;

  // Adds the media to the default list and reloads the panel; answers the file URLs of the
  // given media sorted by name (those already listed too), first entry first.
  virtual std::vector<QUrl> addMedia(const std::vector<std::string>& paths) = 0;
  // A new picker over the shown list, starting from the entry prepared last.
  virtual std::shared_ptr<ZQPlayerPlayListPlayItemPicker> makePicker() { return nullptr; }
  // The first or the last entry of the picker's list; nothing for an empty list.
  virtual void playFirst() {}
  virtual void playLast() {}
  // "" is the default list; with save the id is stored and a non-empty one heads the history.
  virtual void setCurrentPlayListID(const std::string& id, bool save) {}
  // Filters the default list by name into a temporary list; empty keywords show the default list.
  virtual void search(const std::string& keywords, bool save) {}
  // Tells the window's floating-menu boxes to show the playlist entry (menuItem()).
  virtual void makeMenu() {}
  // The context-menu entry "playlist" with its children previous, next, first and last.
  virtual ZQMenuItemInfo menuItem() { return {}; }
  // The panel; none before the boxes loaded their views.
  virtual ZQPlayerPlayListView* playListView() { return nullptr; }
  virtual std::shared_ptr<ZQPlayerPlayListDataSourceProtocol> currentDataSource() { return nullptr; }
  // The entry now playing; none while nothing plays.
  virtual std::shared_ptr<ZQPlayerPlayListItem> currentPlayItem() { return nullptr; }
  // The entry prepared last: where next and previous start from.
  virtual std::shared_ptr<ZQPlayerPlayListItem> lastPlayItem() { return nullptr; }

  // Plays an entry through every control facade of the window: a file URL as its path, any other
  // URL as its text, asking for a playlist entry.
  static void playItem(const std::optional<std::string>& windowId, const std::shared_ptr<ZQPlayerPlayListItem>& item);
};
