#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZQPlayerBTTaskItem;
class ZQPlayerBTTaskListController;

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
  // A magnet link's folder choice (skipped while a folder is stored); the completion gets the
  // chosen file indexes.
  virtual void showMagnetDownloadWindow(const std::string& magnet,
                                        std::function<void(const std::vector<std::int32_t>&)> completion) {}
  // Queues a magnet link into the stored folder without any dialog, to play once it can.
  virtual void downloadMagnet(const std::string& magnet) {}
  // The file choice of an existing task.
  virtual void showDownloadWindow(const std::shared_ptr<ZQPlayerBTTaskItem>& task) {}
  // The window's task list controller, none before the box loaded its view.
  virtual std::shared_ptr<ZQPlayerBTTaskListController> listController() { return nullptr; }
};
