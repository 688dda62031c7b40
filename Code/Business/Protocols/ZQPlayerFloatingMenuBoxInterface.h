#pragma once
// The context-menu box of one player window, under "ZQPlayerFloatingMenuBoxInterface/<window id>".
#include <string>

#include "Foundation/UIKit/Menu/ZQMenuItemInfo.h"

class ZQPlayerFloatingMenuBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerFloatingMenuBoxInterface";
  virtual ~ZQPlayerFloatingMenuBoxInterface() = default;
  // true: put the playlist's entries into the context menu; false: remove the "playlist" entry.
  virtual void updatePlaylistMenu(bool show) = 0;
  // Rebuilds the entry of the same ID in place, or inserts it by its priority.
  virtual void updateMenuItem(const ZQMenuItemInfo& info) {}
  // Removes every entry with the ID.
  virtual void removeMenuItem(const std::string& ID) {}
};
