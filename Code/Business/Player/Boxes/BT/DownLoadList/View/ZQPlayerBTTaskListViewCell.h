#pragma once
// One row of the task list: a download task with its state, file-list and delete buttons, sizes,
// remaining time, speeds and progress bar; expanded, one line per selected file, where a
// double-click plays the file. The magnet row stands for every magnet still fetching metadata.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListCellViewModel.h"

class ProgressView;
class ZQPlayerBoxManager;

class ZQPlayerBTTaskListViewCellDelegate {
 public:
  virtual ~ZQPlayerBTTaskListViewCellDelegate() = default;
  virtual void reloadList() = 0;
  virtual void playFile(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) = 0;
};

class ParentMouseViewDeletgate {
 public:
  virtual ~ParentMouseViewDeletgate() = default;
  virtual void onDoubleClick(const ZQPlayerBTTaskFileInfoPtr& fileInfo) = 0;
};

// The transparent view over a file line that hears the double-click.
class ParentMouseView : public QWidget {
  Q_OBJECT
 public:
  explicit ParentMouseView(QWidget* parent = nullptr);
  std::weak_ptr<ZQPlayerBTTaskFileInfo> info;
  ParentMouseViewDeletgate* deletgate = nullptr;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class ZQPlayerBTTaskListViewCell : public QWidget, public ParentMouseViewDeletgate {
  Q_OBJECT
 public:
  explicit ZQPlayerBTTaskListViewCell(std::weak_ptr<ZQPlayerBoxManager> boxManager, QWidget* parent = nullptr);

  void update(const ZQPlayerBTTaskListCellViewModelPtr& viewModel);
  void toggleExpanded();
  void confirmDelete();
  void stateIconClicked();
  void showDownloadList();
  void onDoubleClick(const ZQPlayerBTTaskFileInfoPtr& fileInfo) override;

  // Asks the delete question; the default is the application's modal confirmation.
  static std::function<void(const QString& title, std::function<void(bool)> completion)>& confirmPresenter();
  // Shows a file in the file manager; the default asks the desktop's file manager over D-Bus and
  // falls back to opening the folder.
  static std::function<void(const std::string& path)>& revealer();

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  ZQPlayerBTTaskListCellViewModelPtr viewModel;
  ZQPlayerBTTaskListViewCellDelegate* delegate = nullptr;
  std::vector<QWidget*> itemViews;

  QLabel* expandedIcon = nullptr;
  QLabel* titleLabel = nullptr;
  QPushButton* downloadStateIcon = nullptr;
  QPushButton* deleteIcon = nullptr;
  QPushButton* downloadListIcon = nullptr;
  QLabel* downloadSizeLabel = nullptr;
  QLabel* durationLabel = nullptr;
  QWidget* progressBg = nullptr;
  QWidget* progressFg = nullptr;
  QLabel* downloadSpeedLabel = nullptr;
  QLabel* downloadAccelerateLabel = nullptr;
  QPushButton* clickButton = nullptr;
  QWidget* expandView = nullptr;

 private:
  void resumeIfFilesMissing();
};

class ZQPlayerMagnetListViewCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerMagnetListViewCell(std::weak_ptr<ZQPlayerBoxManager> boxManager, QWidget* parent = nullptr);
  void update(const std::vector<ZQPlayerBTTaskItemPtr>& tasks);
  void magnetTaskDidDelete();

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::function<void()> reloadList;  // the panel
  std::vector<QWidget*> itemViews;
  std::vector<QPushButton*> deleteButtons;
  // One per line; each turns only while the row is on screen.
  std::vector<ProgressView*> spinners;
  QWidget* bgView = nullptr;
};
