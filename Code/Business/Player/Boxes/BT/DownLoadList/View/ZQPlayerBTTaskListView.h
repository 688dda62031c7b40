#pragma once
// The torrent task list of the right-side panel ("BTTaskList"): one line per task with its name
// and progress, one indented line per selected file; a double-clicked file line asks the delegate
// to play that file. The table its rows live in is what the controller reloads.
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Business/Protocols/ZQPlayerRightSideContentViewProtocol.h"

class ZQPlayerBoxManager;

class ZQPlayerBTTaskListViewDelegate {
 public:
  virtual ~ZQPlayerBTTaskListViewDelegate() = default;
  virtual void taskListViewDidShow() = 0;
  virtual void taskListViewDidHide() = 0;
  virtual void playTask(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) = 0;
};

class ZQPlayerBTTaskListTable : public QTableWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerBTTaskListTable(QWidget* parent = nullptr);
  // Rebuilds the rows from the task list store's row models.
  void reloadData();
  // Each row's task and file index (-1 on a task's own line), for the double-click.
  std::vector<std::pair<ZQPlayerBTTaskItemPtr, std::int32_t>> rows;
};

class ZQPlayerBTTaskListView : public QWidget, public ZQPlayerRightSideContentViewProtocol {
  Q_OBJECT
 public:
  explicit ZQPlayerBTTaskListView(QWidget* parent = nullptr);

  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  ZQPlayerBTTaskListViewDelegate* delegate = nullptr;  // the controller, which outlives its view's use

  ZQPlayerBTTaskListTable* tableView();

  std::string viewIdentifier() const override { return "BTTaskList"; }
  bool isShowing() const override { return isShowing_; }
  void setIsShowing(bool showing) override { isShowing_ = showing; }
  bool isResizable() const override { return true; }
  double viewWidth() override { return viewWidth_; }
  void setViewWidth(double width) override { viewWidth_ = width; }
  double minViewWidth() const override { return minViewWidth_; }
  void setMinViewWidth(double width) override { minViewWidth_ = width; }
  bool associateWithContainerEntrance() const override { return true; }
  void contentViewDidShow() override;
  void contentViewDidHide() override;

 private:
  ZQPlayerBTTaskListTable* table_ = nullptr;
  bool isShowing_ = false;
  double viewWidth_ = 450;
  double minViewWidth_ = 450;
};
