#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListView.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

QString percentText(std::int64_t done, std::int64_t total) {
  if (total <= 0) return QStringLiteral("0%");
  return QString::number(static_cast<int>(std::min<std::int64_t>(100, done * 100 / total))) + "%";
}

}  // namespace

ZQPlayerBTTaskListTable::ZQPlayerBTTaskListTable(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(2);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(row)].second < 0) return;
    auto* view = qobject_cast<ZQPlayerBTTaskListView*>(parentWidget());
    const auto [task, index] = rows[static_cast<size_t>(row)];
    if (!view) return;
    // The row is marked first, then the file plays.
    for (const auto& model : ZQPlayerBTTaskListManager::shared().downloadTaskViewModelList()) {
      model->playIndex = model->taskInfo == task ? std::optional<std::int32_t>(index) : std::optional<std::int32_t>(-1);
    }
    if (view->delegate) view->delegate->playTask(task, index);
    reloadData();
  });
}

void ZQPlayerBTTaskListTable::reloadData() {
  rows.clear();
  const auto& models = ZQPlayerBTTaskListManager::shared().downloadTaskViewModelList();
  std::vector<std::pair<QString, QString>> lines;
  for (const auto& model : models) {
    const auto& task = model->taskInfo;
    if (!task) continue;
    rows.emplace_back(task, -1);
    lines.emplace_back(QString::fromStdString(task->name), percentText(task->downloadSize, task->totalSize));
    for (const auto& file : task->fileList) {
      if (!file || !file->isSelect) continue;
      const bool playing = model->playIndex && *model->playIndex == file->fileIndex;
      rows.emplace_back(task, file->fileIndex);
      lines.emplace_back((playing ? QStringLiteral("  \u25B6 ") : QStringLiteral("    ")) + QString::fromStdString(file->name),
                         percentText(file->downloadSize, file->fileSize));
    }
  }
  setRowCount(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    setItem(i, 0, new QTableWidgetItem(lines[static_cast<size_t>(i)].first));
    setItem(i, 1, new QTableWidgetItem(lines[static_cast<size_t>(i)].second));
  }
}

ZQPlayerBTTaskListView::ZQPlayerBTTaskListView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tableView());
}

ZQPlayerBTTaskListTable* ZQPlayerBTTaskListView::tableView() {
  if (!table_) table_ = new ZQPlayerBTTaskListTable(this);
  return table_;
}

void ZQPlayerBTTaskListView::contentViewDidShow() {
  tableView()->reloadData();
  if (delegate) delegate->taskListViewDidShow();
  auto manager = boxManager.lock();
  if (!manager) return;
  // The controls stay put while the list is on screen.
  ZQDelegateManager::notify<ZQPlayerWakeUpBoxInterface>(manager->id(), [this](ZQPlayerWakeUpBoxInterface& wakeUp) {
    wakeUp.setTempDisabled(true, this);
    wakeUp.updateControlsVisibility();
  });
}

void ZQPlayerBTTaskListView::contentViewDidHide() {
  if (delegate) delegate->taskListViewDidHide();
  auto manager = boxManager.lock();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerWakeUpBoxInterface>(manager->id(), [this](ZQPlayerWakeUpBoxInterface& wakeUp) {
    wakeUp.setTempDisabled(false, this);
    wakeUp.updateControlsVisibility();
  });
}
