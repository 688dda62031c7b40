#pragma once
// The shortcut editor's controller: a click on a row's key button starts recording, the next
// key press becomes the action's combination (reserved ones are refused, other actions holding
// it lose it), and the list and key-code map are saved. An abandoned edit returns to the state
// before it and is never saved.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutListCellDelegate.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutModel.h"

class QKeyEvent;

// Made with std::make_shared: the key monitor holds the manager weakly.
class ZQPreferenceShortcutManager : public ZQPreferenceShortcutListCellDelegate,
                                    public std::enable_shared_from_this<ZQPreferenceShortcutManager> {
 public:
  std::string TAG = "ZQPreferenceShortcutManager";

  ZQPreferenceShortcutManager();
  ~ZQPreferenceShortcutManager() override;
  ZQPreferenceShortcutManager(const ZQPreferenceShortcutManager&) = delete;
  ZQPreferenceShortcutManager& operator=(const ZQPreferenceShortcutManager&) = delete;

  // Set by the list view; called after every change the table must show.
  std::function<void()> reloadData;
  // The list shown and edited; set by the page after loading.
  std::shared_ptr<ZQPreferenceShortcutModel> data;

  void shortcutCellDidClickKey(int row) override;
  // The page's window stopped being the key window: the unfinished edit is discarded.
  void cancelEditing();

  // The state before the current edit, if one is under way.
  const std::shared_ptr<ZQPreferenceShortcutModel>& backupData() const { return backupData_; }
  std::shared_ptr<ZQPreferenceShortcutItemModel> editingData() const { return editingData_.lock(); }
  std::optional<int> editingIndex() const { return editingIndex_; }
  bool isMonitoringKeys() const { return monitor_ != nullptr; }

 private:
  void takeBackup();
  void setEditingIndex(int index);
  void installKeyMonitor();
  void removeKeyMonitor();
  // The event when it should go on to its receiver, null when recording consumed it.
  QKeyEvent* handleKeyDown(QKeyEvent* event);
  // Whether a key press now would be recorded.
  bool isRecording() const;
  void dropUnchangedCustomCodes();
  void commitEditing();
  void saveShortcutList();
  void saveKeyCodeMap();
  void notifyReload();

  class KeyMonitor;

  std::shared_ptr<ZQPreferenceShortcutModel> backupData_;
  std::weak_ptr<ZQPreferenceShortcutItemModel> editingData_;
  std::optional<int> editingIndex_;
  // An application-wide event filter, present only while a row records.
  std::unique_ptr<KeyMonitor> monitor_;
};
