#pragma once
#include <string>

// The torrent box of one player window, under "ZQPlayerBTBoxInterface/<window id>".
class ZQPlayerBTBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerBTBoxInterface";
  virtual ~ZQPlayerBTBoxInterface() = default;

  // True while the shared torrent task list holds no task.
  virtual bool isDownloadListEmpty() = 0;
  // A torrent-file path or a magnet text: the task's window, the magnet flow or the download
  // dialog. A box that does not take it opens nothing.
  virtual void open(const std::string& pathOrMagnet) {}
};
