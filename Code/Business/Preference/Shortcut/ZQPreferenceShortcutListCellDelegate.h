#pragma once
// What a shortcut row tells its owner: the user clicked the row's key button.

class ZQPreferenceShortcutListCellDelegate {
 public:
  static constexpr const char* key = "ZQPreferenceShortcutListCellDelegate";

  virtual ~ZQPreferenceShortcutListCellDelegate() = default;

  // The row counts the list's header as row 0, so the item is row - 1.
  virtual void shortcutCellDidClickKey(int row) = 0;
};
