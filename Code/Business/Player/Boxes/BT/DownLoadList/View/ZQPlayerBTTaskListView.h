#pragma once
// The torrent task list of the right-side panel ("BTTaskList"): a title and a table whose rows
// come from the task list store at every reload: one magnet row for all magnets still fetching
// their metadata, then one task row per download task. The controller reloads the table.
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListViewCell.h"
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
  // Rebuilds the rows from the task list store.
  void reloadData();
  ZQPlayerMagnetListViewCell* magnetRow() const;
  ZQPlayerBTTaskListViewCell* taskRow(int row) const;
};

class ZQPlayerBTTaskListView : public QWidget,
                               public ZQPlayerRightSideContentViewProtocol,
                               public ZQPlayerBTTaskListViewCellDelegate {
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

  void reloadList() override;
  void playFile(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) override;

 protected:
  // Right clicks stay in the panel.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ZQPlayerBTTaskListTable* table_ = nullptr;
  bool isShowing_ = false;
  double viewWidth_ = 450;
  double minViewWidth_ = 450;
};
