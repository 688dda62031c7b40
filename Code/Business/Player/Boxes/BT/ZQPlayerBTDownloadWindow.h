#pragma once
// The download dialog's window as the torrent box drives it: shown, configured with a torrent's
// information or a task, or shown first as a folder choice for a magnet link. The dialog itself
// installs its maker in factory(); while none is installed no download window opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Corvex/AppleQuillet.h"

class ZQPlayerBTDownloadViewControllerDelegate {
 public:
  virtual ~ZQPlayerBTDownloadViewControllerDelegate() = default;
  // After most of the dialog's download actions: the task list should show.
  virtual void onDownloadStart() = 0;
};

class ZQPlayerBTDownloadWindowController {
 public:
  virtual ~ZQPlayerBTDownloadWindowController() = default;
  virtual void showWindow() = 0;
  // The files of a torrent (info, key) or of an existing task (task) for a new selection.
  virtual void configure(const std::shared_ptr<Corvex::BTTorrentInfo>& info, const std::optional<std::string>& key,
                         const ZQPlayerBTTaskItemPtr& task) = 0;
  // The dialog as a folder choice for a magnet link whose metadata is not fetched yet.
  virtual void showSelectPathStyle(const std::string& magnet) = 0;

  std::weak_ptr<ZQPlayerBTDownloadViewControllerDelegate> delegate;
  // Runs once when the window closes.
  std::function<void()> willClose;
  // A magnet's download chosen: the file indexes, whether to start at once, and the folder the
  // user chose in this dialog.
  std::function<void(const std::vector<std::int32_t>& indexes, bool downloadNow, const std::string& savePath)>
      onDownloadMagnetCallback;

  using Factory = std::function<std::shared_ptr<ZQPlayerBTDownloadWindowController>()>;
  static Factory& factory() {
    static Factory maker;
    return maker;
  }
};
