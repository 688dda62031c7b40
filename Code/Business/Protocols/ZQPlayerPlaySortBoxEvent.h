#pragma once
// Sent by the sort box to every listener of its window, under "ZQPlayerPlaySortBoxEvent/<window id>",
// after the user chose an order; the playlist box sorts its current list then.
class ZQPlayerPlaySortBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerPlaySortBoxEvent";
  virtual ~ZQPlayerPlaySortBoxEvent() = default;
  virtual void playListSortDidChange() = 0;
};
