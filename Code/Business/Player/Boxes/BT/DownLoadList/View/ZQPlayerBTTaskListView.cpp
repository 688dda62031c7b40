#include "Business/Player/Boxes/BT/DownLoadList/View/ZQPlayerBTTaskListView.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

ZQPlayerBTTaskListTable::ZQPlayerBTTaskListTable(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(1);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setStyleSheet("QTableWidget { background: transparent; }");
}

void ZQPlayerBTTaskListTable::reloadData() {
  auto* panel = qobject_cast<ZQPlayerBTTaskListView*>(parentWidget());
  auto& store = ZQPlayerBTTaskListManager::shared();
  const auto& magnets = store.seekingTaskList();
  const auto& models = store.downloadTaskViewModelList();
  const int offset = magnets.empty() ? 0 : 1;
  clearContents();
  setRowCount(offset + static_cast<int>(models.size()));
  const int width = std::max(viewport()->width(), 400);
  const std::weak_ptr<ZQPlayerBoxManager> manager = panel ? panel->boxManager : std::weak_ptr<ZQPlayerBoxManager>();
  if (offset) {
    auto* cell = new ZQPlayerMagnetListViewCell(manager);
    cell->resize(width, 40 * static_cast<int>(magnets.size()) + 10);
    cell->reloadList = [panel] {
      if (panel) panel->reloadList();
    };
    cell->update(magnets);
    setRowHeight(0, 40 * static_cast<int>(magnets.size()) + 10);
    setCellWidget(0, 0, cell);
  }
  for (std::size_t i = 0; i < models.size(); ++i) {
    const int row = offset + static_cast<int>(i);
    auto* cell = new ZQPlayerBTTaskListViewCell(manager);
    cell->resize(width, static_cast<int>(models[i]->cellHeight));
    cell->delegate = panel;
    cell->update(models[i]);
    setRowHeight(row, static_cast<int>(models[i]->cellHeight));
    setCellWidget(row, 0, cell);
  }
}

ZQPlayerMagnetListViewCell* ZQPlayerBTTaskListTable::magnetRow() const {
  return qobject_cast<ZQPlayerMagnetListViewCell*>(cellWidget(0, 0));
}

ZQPlayerBTTaskListViewCell* ZQPlayerBTTaskListTable::taskRow(int row) const {
  return qobject_cast<ZQPlayerBTTaskListViewCell*>(cellWidget(row, 0));
}

ZQPlayerBTTaskListView::ZQPlayerBTTaskListView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("ZQPlayerBTTaskListView { background: rgba(30,30,30,0.92); }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 16, 0, 0);
  auto* title = new QLabel(ZQUIKitStyle::localized("boxes.bt.download.list.title", "Downloads"), this);
  title->setStyleSheet("color: rgba(255,255,255,0.9); font-size: 16px; font-weight: 500;");
  title->setFixedHeight(34 - 16 + 16);
  layout->addWidget(title);
  layout->addWidget(tableView());
}

void ZQPlayerBTTaskListView::reloadList() { tableView()->reloadData(); }

void ZQPlayerBTTaskListView::playFile(const ZQPlayerBTTaskItemPtr& task, std::int32_t fileIndex) {
  if (delegate) delegate->playTask(task, fileIndex);
}

void ZQPlayerBTTaskListView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ZQPlayerBTTaskListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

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
