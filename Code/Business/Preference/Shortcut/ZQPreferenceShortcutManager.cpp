// Recording, refusing, rebinding and saving shortcuts for the shortcut page.
#include "Business/Preference/Shortcut/ZQPreferenceShortcutManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

// Command, shift, caps lock, option, control and their right-hand keys. Here a modifier pressed
// alone arrives as a key press of its own; it is part of a combination, never one by itself.
bool isModifierKeyCode(std::uint16_t code) { return code >= 54 && code <= 63; }

}  // namespace

// Sees every key press and shortcut override of the application before its receiver does.
class ZQPreferenceShortcutManager::KeyMonitor final : public QObject {
 public:
  // Answers true when the event is consumed.
  using Handler = std::function<bool(QEvent*)>;

  explicit KeyMonitor(Handler handler) : handler_(std::move(handler)) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
  }

  // Stops listening at once. Removal may come from inside the handler (a recorded key commits
  // the edit), so then the object is freed when that call has returned.
  static void dispose(std::unique_ptr<KeyMonitor> monitor) {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(monitor.get());
    if (monitor->depth_ > 0) {
      monitor->disposed_ = true;
      monitor.release();
    }
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (disposed_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) return false;
    ++depth_;
    const bool consumed = handler_(event);
    if (--depth_ == 0 && disposed_) delete this;
    return consumed;
  }

 private:
  Handler handler_;
  int depth_ = 0;
  bool disposed_ = false;
};

ZQPreferenceShortcutManager::ZQPreferenceShortcutManager() {
  ZQLog::log(2, "Leak", "function check: init() in ZQPreferenceShortcutManager");
}

ZQPreferenceShortcutManager::~ZQPreferenceShortcutManager() {
  removeKeyMonitor();
  ZQLog::log(2, "Leak", "function check: deinit in ZQPreferenceShortcutManager");
}

void ZQPreferenceShortcutManager::shortcutCellDidClickKey(int row) {
  ZQLog::log(2, TAG, "function check: shortcutCellDidClickKey(row:) " + std::to_string(row));
  const int index = row - 1;
  const bool recorded = editingIndex_ && !editingData_.expired() && editingData_.lock()->hasEdited.value_or(false);
  if (recorded) {
    commitEditing();
  } else if (backupData_) {
    // The row that was prompting shows its old combination again.
    data = std::move(backupData_);
    backupData_ = nullptr;
    notifyReload();
  }
  takeBackup();
  setEditingIndex(index);
  installKeyMonitor();
}

void ZQPreferenceShortcutManager::cancelEditing() {
  ZQLog::log(2, TAG, "function check: cancelEditing()");
  if (backupData_) {
    data = std::move(backupData_);
    backupData_ = nullptr;
    notifyReload();
  }
  removeKeyMonitor();
}

void ZQPreferenceShortcutManager::takeBackup() {
  if (auto editing = editingData_.lock()) editing->isEditing = false;
  // A list that does not survive its own round trip leaves no backup.
  backupData_ = data ? data->deepCopy() : nullptr;
}

void ZQPreferenceShortcutManager::setEditingIndex(int index) {
  if (!data) return;
  auto& items = data->shortcut;
  if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->isEditing = (i == static_cast<std::size_t>(index));
    editingIndex_ = index;
    editingData_ = items[index];
    // Unbound while recording: the row shows the prompt.
    items[index]->customFlagKeyCode = ZQKeyCombination{};
  } else {
    if (auto editing = editingData_.lock()) {
      editing->isEditing = false;
      editing->hasEdited = false;
      editing->isConflict = false;
    }
    editingData_.reset();
    editingIndex_.reset();
  }
  notifyReload();
}

bool ZQPreferenceShortcutManager::isRecording() const { return editingIndex_ && !editingData_.expired(); }

void ZQPreferenceShortcutManager::installKeyMonitor() {
  removeKeyMonitor();
  // A click that selected no item records nothing, so no filter is left listening for it.
  if (!isRecording()) return;
  std::weak_ptr<ZQPreferenceShortcutManager> weak = weak_from_this();
  monitor_ = std::make_unique<KeyMonitor>([weak](QEvent* event) {
    const auto self = weak.lock();
    if (!self) return true;
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override keeps menu and window shortcuts from taking the key first, so
      // the press itself reaches the recorder.
      if (!self->isRecording()) return false;
      event->accept();
      return true;
    }
    return self->handleKeyDown(static_cast<QKeyEvent*>(event)) == nullptr;
  });
}

void ZQPreferenceShortcutManager::removeKeyMonitor() {
  if (monitor_) KeyMonitor::dispose(std::move(monitor_));
}

QKeyEvent* ZQPreferenceShortcutManager::handleKeyDown(QKeyEvent* event) {
  const auto editing = editingData_.lock();
  if (!editing || !editingIndex_) return event;
  const ZQKeyCombination codes = ZQKeyCodeUtil::keyCodes(*event);
  // A key the code table does not know has no combination to record; recording goes on.
  if (codes.empty()) return nullptr;
  if (isModifierKeyCode(codes.back())) return event;

  if (ZQKeyCodeUtil::isReserved(codes)) {
    editing->isConflict = true;
    notifyReload();
    return nullptr;
  }
  editing->isConflict = false;
  // Whoever held the combination loses it; the editing item holds [] and is never matched.
  if (data) {
    for (const auto& item : data->shortcut) {
      if (item->customFlagKeyCode) {
        if (*item->customFlagKeyCode == codes) item->customFlagKeyCode = ZQKeyCombination{};
      } else if (item->defaultFlagKeyCode == codes) {
        item->customFlagKeyCode = ZQKeyCombination{};
      }
    }
  }
  editing->customFlagKeyCode = codes;
  editing->hasEdited = true;
  commitEditing();
  notifyReload();
  return nullptr;
}

void ZQPreferenceShortcutManager::dropUnchangedCustomCodes() {
  if (!data) return;
  // An action given its own default is back on the default and leaves no map entry.
  for (const auto& item : data->shortcut) {
    if (item->customFlagKeyCode && *item->customFlagKeyCode == item->defaultFlagKeyCode) item->customFlagKeyCode.reset();
  }
}

void ZQPreferenceShortcutManager::commitEditing() {
  dropUnchangedCustomCodes();
  backupData_ = nullptr;
  setEditingIndex(-1);
  saveShortcutList();
  saveKeyCodeMap();
  removeKeyMonitor();
}

void ZQPreferenceShortcutManager::saveShortcutList() {
  ZQPreferenceShortcutStore::saveShortcutList(data.get(), ZQPreference::defaults());
}

void ZQPreferenceShortcutManager::saveKeyCodeMap() {
  ZQPreferenceShortcutStore::saveKeyCodeMap(data.get(), ZQPreference::defaults());
}

void ZQPreferenceShortcutManager::notifyReload() {
  // A copy, so a hook that replaces itself still runs to its end.
  if (auto hook = reloadData) hook();
}
