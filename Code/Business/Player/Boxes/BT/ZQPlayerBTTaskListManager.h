#pragma once
// The process-wide list of download tasks, newest first: the row models of the task list panel,
// the list stored as JSON under "kZQBTTaskListCacheKey", read back once per process, and one
// change callback after every save. Main thread only; saves are written by one serial saver
// that always writes the newest list handed to it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"
#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListCellViewModel.h"
#include "Platform/Defaults/UserDefaults.h"

namespace zq::platform {
class DispatchQueue;
}

class ZQPlayerBTTaskListManager {
 public:
  static constexpr const char* kCacheKey = "kZQBTTaskListCacheKey";

  // The instance over the standard defaults, created on first use and never released.
  static ZQPlayerBTTaskListManager& shared();
  // An instance over a given defaults store (tests, tools).
  explicit ZQPlayerBTTaskListManager(zq::platform::UserDefaults& store);
  ~ZQPlayerBTTaskListManager();
  ZQPlayerBTTaskListManager(const ZQPlayerBTTaskListManager&) = delete;
  ZQPlayerBTTaskListManager& operator=(const ZQPlayerBTTaskListManager&) = delete;

  const std::vector<ZQPlayerBTTaskItemPtr>& taskList() const { return taskList_; }
  const std::vector<ZQPlayerBTTaskListCellViewModelPtr>& viewModelList() const { return viewModelList_; }
  const std::vector<ZQPlayerBTTaskItemPtr>& seekingTaskList() const { return seekingTaskList_; }
  const std::vector<ZQPlayerBTTaskListCellViewModelPtr>& downloadTaskViewModelList() const {
    return downloadTaskViewModelList_;
  }
  std::function<void()> taskListChangedCallback;

  // The first task with the hash, or null.
  ZQPlayerBTTaskItemPtr task(const std::string& btHash) const;

  // Reads the stored list once per process; every call's completion runs on the main queue
  // after the list is in place, then the change callback.
  void loadAsync(std::function<void()> completion);
  bool isLoaded() const { return loaded_; }
  // Runs once the stored list is in place (at once when it already is).
  void whenLoaded(std::function<void()> block);

  void addTask(const ZQPlayerBTTaskItemPtr& task, bool moveToFront);
  void removeTasks(const std::vector<ZQPlayerBTTaskItemPtr>& tasks);
  // Replaces the list in place (the controller's play-immediately step, tests).
  void rebuildViewModels();
  // Encodes the list now and hands it to the saver; then the change callback.
  void saveAsync();
  // Writes the tasks under the key at once; an encoding error writes nothing.
  void save(const std::vector<ZQPlayerBTTaskItemPtr>& tasks);

  // Waits until every save handed over so far is written (tests, application end).
  void flushSaves();

 private:
  void install(std::optional<std::vector<ZQPlayerBTTaskItemPtr>> stored);
  void write(const zq::platform::DefaultsBytes& bytes);

  zq::platform::UserDefaults& store_;
  std::vector<ZQPlayerBTTaskItemPtr> taskList_;
  std::vector<ZQPlayerBTTaskListCellViewModelPtr> viewModelList_;
  std::vector<ZQPlayerBTTaskItemPtr> seekingTaskList_;
  std::vector<ZQPlayerBTTaskListCellViewModelPtr> downloadTaskViewModelList_;

  bool loading_ = false;
  bool loaded_ = false;
  bool changedBeforeLoad_ = false;
  std::vector<std::function<void()>> loadWaiters_;

  // The saver: the newest encoded list waits in one slot; older unwritten ones are dropped.
  struct Saver;
  std::shared_ptr<Saver> saver_;
};
