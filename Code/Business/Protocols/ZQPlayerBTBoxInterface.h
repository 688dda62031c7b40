#pragma once
// The torrent box of one player window, under "ZQPlayerBTBoxInterface/<window id>".
class ZQPlayerBTBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerBTBoxInterface";
  virtual ~ZQPlayerBTBoxInterface() = default;

  // True while the shared torrent task list holds no task.
  virtual bool isDownloadListEmpty() = 0;
};
