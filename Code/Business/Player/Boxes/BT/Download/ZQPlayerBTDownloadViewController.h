#pragma once
// The download dialog: a torrent's (or a task's) files with ticks, the save folder, and the
// download-now / download-later / save buttons; or, for a magnet still without metadata, only
// the folder choice. Built in code at fixed sizes; installs itself as the torrent box's maker.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTDownloadWindow.h"

class ZQPlayerBTDownloadItem {
 public:
  std::shared_ptr<Corvex::BTTorrentFileInfo> info;
  bool isSelected = false;
};
using ZQPlayerBTDownloadItemPtr = std::shared_ptr<ZQPlayerBTDownloadItem>;

// The file table: header titles, one row per file (tick, type, name, extension, size), and a
// footer counting the ticked files and their size. A click anywhere on a row toggles its tick.
class ZQPlayerBTDownloadTableView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerBTDownloadTableView(QWidget* parent = nullptr);
  // New torrent: video files come ticked.
  void setFiles(const std::vector<std::shared_ptr<Corvex::BTTorrentFileInfo>>& files);
  // Existing task: its files with their present ticks.
  void setTaskFiles(const std::vector<ZQPlayerBTTaskFileInfoPtr>& files);
  void reload();
  void onCellClick(int index);
  // "bt_type_video", "bt_type_audio", "bt_type_image" or "bt_type_other".
  static std::string typeImage(const std::string& fileName);
  // The file name without its extension and dot; a name without extension stays whole.
  static std::string baseName(const std::string& fileName);

  std::vector<ZQPlayerBTDownloadItemPtr> items;
  std::function<void()> event;  // after the items were set or changed
  QTableWidget* tableView() const { return table_; }
  QString bottomText() const { return bottomText_->text(); }

 private:
  QTableWidget* table_ = nullptr;
  QLabel* bottomText_ = nullptr;
};

class ZQPlayerBTDownloadViewController : public QWidget, public ZQPlayerBTDownloadWindowController {
  Q_OBJECT
 public:
  explicit ZQPlayerBTDownloadViewController(QWidget* parent = nullptr);
  ~ZQPlayerBTDownloadViewController() override;

  // Makes the torrent box open this dialog.
  static void install();
  // Picks the save folder; the default runs a modal folder chooser; empty: cancelled.
  static std::function<std::string(const std::string& current)>& folderChooser();

  void showWindow() override;
  void configure(const std::shared_ptr<Corvex::BTTorrentInfo>& info, const std::optional<std::string>& key,
                 const ZQPlayerBTTaskItemPtr& task) override;
  void showSelectPathStyle(const std::string& magnet) override;

  void closeButtonDidClicked();
  void onCancel() { closeButtonDidClicked(); }
  void onSelectSavePath();
  void onDownload() { download(true); }
  void onDownloadLater() { download(false); }
  void onAllSelect();
  void onSelectChanged();

  bool isSelectPathStyle = false;
  bool isExitsSelectMode = false;
  std::optional<std::string> btPath;
  std::shared_ptr<Corvex::BTTorrentInfo> btInfo;
  ZQPlayerBTTaskItemPtr btItem;

  QPushButton* closeButton = nullptr;
  QLabel* titleLabel = nullptr;
  QLabel* infoImage = nullptr;
  QLabel* infoName = nullptr;
  QLabel* infoSize = nullptr;
  QLabel* selectName = nullptr;
  ZQPlayerBTDownloadTableView* btTable = nullptr;
  QLabel* savaPathText = nullptr;
  QLabel* savePath = nullptr;
  QWidget* savePathBord = nullptr;
  QPushButton* saveImage = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* downloadLater = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* downloadLaterEnableNo = nullptr;
  QPushButton* downloadEnableNo = nullptr;
  QPushButton* allSelect = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void download(bool downloadNow);
  void refreshAllSelect();
  void refreshButtons();
  void finish();
  std::string storedFolder() const;
  bool closed_ = false;
};
