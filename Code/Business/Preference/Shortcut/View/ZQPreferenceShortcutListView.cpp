// The shortcut table: rows from the manager's list and the hook that reloads them.
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListView.h"

#include <QHeaderView>
#include <QPointer>

#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListCell.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutManager.h"

ZQPreferenceShortcutListView::ZQPreferenceShortcutListView(std::shared_ptr<ZQPreferenceShortcutManager> manager,
                                                           QWidget* parent)
    : QTableWidget(parent), manager_(std::move(manager)) {
  setColumnCount(1);
  horizontalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setShowGrid(false);
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet("QTableWidget { background: transparent; border: 1px solid #e6e6e6; border-radius: 3px; }");
  // The manager tells the table of every change; the table may be gone by then.
  QPointer<ZQPreferenceShortcutListView> self(this);
  if (manager_) {
    manager_->reloadData = [self] {
      if (self) self->reloadData();
    };
  }
}

void ZQPreferenceShortcutListView::reloadData() {
  const auto& list = manager_ ? manager_->data : nullptr;
  const int listed = list ? static_cast<int>(list->shortcut.size()) : 0;
  // The header, the list's rows, then the loop key's row.
  const int rows = 1 + listed + 1;
  if (rowCount() != rows) {
    clearContents();
    setRowCount(rows);
  }
  if (!cellWidget(0, 0)) setCellWidget(0, 0, new ZQPreferenceShortcutListHeaderCell);
  for (int row = 1; row < rows; ++row) {
    auto* cell = cellAt(row);
    if (!cell) {
      cell = new ZQPreferenceShortcutListCell;
      setCellWidget(row, 0, cell);
    }
    if (row <= listed) {
      configure(cell, row);
      continue;
    }
    // The loop box reads its key as pressed, before the shortcut map: shown here, not recorded.
    cell->configure(row, "perference.shortcut.abloop", std::vector<std::uint16_t>{ZQPlayerLoopPlayBox::kLoopKeyCode});
    cell->showEditing(false, std::nullopt);
    cell->delegate = nullptr;
  }
}

ZQPreferenceShortcutListCell* ZQPreferenceShortcutListView::cellAt(int row) const {
  if (row < 1) return nullptr;
  return qobject_cast<ZQPreferenceShortcutListCell*>(cellWidget(row, 0));
}

void ZQPreferenceShortcutListView::configure(ZQPreferenceShortcutListCell* cell, int row) {
  const auto& list = manager_ ? manager_->data : nullptr;
  const int index = row - 1;
  if (list && index >= 0 && index < static_cast<int>(list->shortcut.size())) {
    const auto& item = list->shortcut[static_cast<std::size_t>(index)];
    const std::string name = item->localizedName.value_or(item->name);
    const auto combination = item->customFlagKeyCode ? item->customFlagKeyCode : std::optional(item->defaultFlagKeyCode);
    const bool editing = item->isEditing.value_or(false) && (!item->customFlagKeyCode || item->customFlagKeyCode->empty());
    cell->configure(row, name, combination);
    cell->showEditing(editing, item->isConflict);
  }
  cell->delegate = manager_.get();
}
