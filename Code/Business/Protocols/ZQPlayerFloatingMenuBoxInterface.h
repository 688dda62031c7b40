#pragma once
// The context-menu box of one player window, under "ZQPlayerFloatingMenuBoxInterface/<window id>".
class ZQPlayerFloatingMenuBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerFloatingMenuBoxInterface";
  virtual ~ZQPlayerFloatingMenuBoxInterface() = default;
  // true: put the playlist's entries into the context menu; false: remove the "playlist" entry.
  virtual void updatePlaylistMenu(bool show) = 0;
};
