#pragma once
// Notifications of the torrent box under "ZQPlayerBTBoxEvent/<window id>"; a listener overrides
// only what it wants to hear.
class ZQPlayerBTBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerBTBoxEvent";
  virtual ~ZQPlayerBTBoxEvent() = default;

  // The shared task list changed; isEmpty tells whether it holds no task now.
  virtual void onDownloadListChangeWithIsEmpty(bool isEmpty) {}
  // Around the fetch of a magnet link's metadata.
  virtual void onMagnetParseStart() {}
  virtual void onMagnetParseEnd() {}
};
