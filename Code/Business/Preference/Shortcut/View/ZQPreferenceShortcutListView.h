#pragma once
// The shortcut table: a header row, one 30-high row per shortcut item of the manager's list and a
// last row that shows the A-B loop key; rows never take the selection.
#include <memory>

#include <QTableWidget>

class ZQPreferenceShortcutListCell;
class ZQPreferenceShortcutManager;

class ZQPreferenceShortcutListView : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 30;

  explicit ZQPreferenceShortcutListView(std::shared_ptr<ZQPreferenceShortcutManager> manager, QWidget* parent = nullptr);

  const std::shared_ptr<ZQPreferenceShortcutManager>& manager() const { return manager_; }
  // Rebuilds every row from the manager's list.
  void reloadData();
  // Row 1 and on; null for the header or past the end.
  ZQPreferenceShortcutListCell* cellAt(int row) const;

 private:
  void configure(ZQPreferenceShortcutListCell* cell, int row);

  std::shared_ptr<ZQPreferenceShortcutManager> manager_;
};
