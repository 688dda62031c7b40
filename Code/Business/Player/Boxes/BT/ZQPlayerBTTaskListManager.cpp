#include "Business/Player/Boxes/BT/ZQPlayerBTTaskListManager.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>

#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

using zq::platform::DispatchQueue;

struct ZQPlayerBTTaskListManager::Saver {
  std::mutex mutex;
  std::condition_variable idle;
  std::optional<zq::platform::DefaultsBytes> pending;
  bool running = false;
  zq::platform::UserDefaults* store = nullptr;
  std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("org.quorvel.bt.tasklist.save");
  // Cleared when the owner goes; queued blocks then do nothing.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  void hand(zq::platform::DefaultsBytes bytes, const std::shared_ptr<Saver>& self) {
    std::lock_guard lock(mutex);
    pending = std::move(bytes);
    if (running) return;
    running = true;
    queue->async([self] { self->drain(); });
  }

  void drain() {
    for (;;) {
      zq::platform::DefaultsBytes bytes;
      {
        std::lock_guard lock(mutex);
        if (!pending) {
          running = false;
          idle.notify_all();
          return;
        }
        bytes = std::move(*pending);
        pending.reset();
      }
      store->set(kCacheKey, std::move(bytes));
    }
  }

  void flush() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return !running && !pending; });
  }
};

ZQPlayerBTTaskListManager& ZQPlayerBTTaskListManager::shared() {
  static auto* instance = new ZQPlayerBTTaskListManager(zq::platform::UserDefaults::standard());
  return *instance;
}

ZQPlayerBTTaskListManager::ZQPlayerBTTaskListManager(zq::platform::UserDefaults& store)
    : store_(store), saver_(std::make_shared<Saver>()) {
  saver_->store = &store;
}

ZQPlayerBTTaskListManager::~ZQPlayerBTTaskListManager() {
  *saver_->alive = false;
  saver_->flush();
}

ZQPlayerBTTaskItemPtr ZQPlayerBTTaskListManager::task(const std::string& btHash) const {
  for (const auto& t : taskList_) {
    if (t->btHash == btHash) return t;
  }
  return nullptr;
}

void ZQPlayerBTTaskListManager::loadAsync(std::function<void()> completion) {
  const std::weak_ptr<bool> alive = saver_->alive;
  auto finish = [this, alive, completion = std::move(completion)] {
    if (alive.expired()) return;
    if (completion) completion();
    if (taskListChangedCallback) taskListChangedCallback();
  };
  // The list is read once per process: later calls do not drop the records everyone shares.
  if (loaded_) {
    DispatchQueue::main()->async([finish] { finish(); });
    return;
  }
  loadWaiters_.push_back(std::move(finish));
  if (loading_) return;
  loading_ = true;
  zq::platform::UserDefaults* store = &store_;
  DispatchQueue::global()->async([this, alive, store] {
    if (alive.expired()) return;
    auto stored = ZQUserDefaults::decodable<std::vector<ZQPlayerBTTaskItemPtr>>(kCacheKey, *store);
    DispatchQueue::main()->async([this, alive, stored = std::move(stored)]() mutable {
      if (alive.expired()) return;
      install(std::move(stored));
    });
  });
}

void ZQPlayerBTTaskListManager::whenLoaded(std::function<void()> block) {
  if (loaded_) {
    block();
    return;
  }
  loadWaiters_.insert(loadWaiters_.begin(), std::move(block));
}

void ZQPlayerBTTaskListManager::install(std::optional<std::vector<ZQPlayerBTTaskItemPtr>> stored) {
  std::vector<ZQPlayerBTTaskItemPtr> list;
  if (stored) {
    for (auto& t : *stored) {
      if (t) t->playImmediately = false;
    }
  }
  if (changedBeforeLoad_) {
    // Tasks added before the stored list arrived stay in front of it.
    list = taskList_;
    if (stored) {
      for (auto& t : *stored) {
        if (t && !task(t->btHash)) list.push_back(t);
      }
    }
  } else if (stored) {
    list = std::move(*stored);
  }
  taskList_ = std::move(list);
  rebuildViewModels();
  loaded_ = true;
  loading_ = false;
  auto waiters = std::move(loadWaiters_);
  loadWaiters_.clear();
  for (auto& waiter : waiters) waiter();
  if (changedBeforeLoad_) {
    changedBeforeLoad_ = false;
    saveAsync();
  }
}

void ZQPlayerBTTaskListManager::addTask(const ZQPlayerBTTaskItemPtr& task, bool moveToFront) {
  if (!task) return;
  if (task->sourceURL.path().isEmpty() && task->sourceURL.toString().isEmpty()) return;
  if (task->playImmediately) {
    for (auto& t : taskList_) t->playImmediately = false;
    task->playImmediately = true;
  }
  auto found = std::find_if(taskList_.begin(), taskList_.end(), [&](const auto& t) { return t->btHash == task->btHash; });
  if (found != taskList_.end()) {
    if (moveToFront) {
      taskList_.erase(found);
      taskList_.insert(taskList_.begin(), task);
    } else {
      *found = task;
    }
  } else {
    taskList_.insert(taskList_.begin(), task);
  }
  ZQLog::log(2, "[BT]", "list add item: " + task->btHash);
  ZQBookMark::save(task->sourceURL);
  rebuildViewModels();
  saveAsync();
}

void ZQPlayerBTTaskListManager::removeTasks(const std::vector<ZQPlayerBTTaskItemPtr>& tasks) {
  if (tasks.empty()) return;
  std::vector<ZQPlayerBTTaskItemPtr> kept;
  for (const auto& t : taskList_) {
    auto given = std::find_if(tasks.begin(), tasks.end(), [&](const auto& g) { return g && g->btHash == t->btHash; });
    if (given == tasks.end()) {
      kept.push_back(t);
    } else {
      ZQBookMark::remove((*given)->sourceURL);
    }
  }
  if (kept.size() == taskList_.size()) return;
  taskList_ = std::move(kept);
  rebuildViewModels();
  saveAsync();
}

void ZQPlayerBTTaskListManager::rebuildViewModels() {
  std::vector<ZQPlayerBTTaskListCellViewModelPtr> models;
  models.reserve(taskList_.size());
  for (const auto& t : taskList_) {
    auto old = std::find_if(viewModelList_.begin(), viewModelList_.end(),
                            [&](const auto& m) { return m->taskInfo && m->taskInfo->btHash == t->btHash; });
    ZQPlayerBTTaskListCellViewModelPtr model =
        old != viewModelList_.end() ? *old : std::make_shared<ZQPlayerBTTaskListCellViewModel>();
    model->taskInfo = t;
    model->updateHeight();
    models.push_back(model);
  }
  viewModelList_ = std::move(models);
  seekingTaskList_.clear();
  downloadTaskViewModelList_.clear();
  for (const auto& t : taskList_) {
    if (t->sourceType == ZQPlayerBTTaskSourceType::seeking_magnet) seekingTaskList_.push_back(t);
  }
  for (const auto& m : viewModelList_) {
    if (!m->taskInfo || m->taskInfo->sourceType != ZQPlayerBTTaskSourceType::seeking_magnet) {
      downloadTaskViewModelList_.push_back(m);
    }
  }
}

void ZQPlayerBTTaskListManager::saveAsync() {
  if (!loaded_) {
    // Until the stored list is read, writing would replace it; the load saves the merge.
    changedBeforeLoad_ = true;
  } else {
    std::fprintf(stderr, "[BT-Save] save task %s\n", taskList_.empty() ? "nil" : taskList_.front()->btHash.c_str());
    // Encoded here, on the owning thread: the saver never reads the shared records.
    if (auto bytes = ZQJsonData::encode(taskList_)) saver_->hand(std::move(*bytes), saver_);
  }
  if (taskListChangedCallback) taskListChangedCallback();
}

void ZQPlayerBTTaskListManager::save(const std::vector<ZQPlayerBTTaskItemPtr>& tasks) {
  std::fprintf(stderr, "[BT-Save] save task %s\n", tasks.empty() ? "nil" : tasks.front()->btHash.c_str());
  if (auto bytes = ZQJsonData::encode(tasks)) write(*bytes);
}

void ZQPlayerBTTaskListManager::write(const zq::platform::DefaultsBytes& bytes) { store_.set(kCacheKey, bytes); }

void ZQPlayerBTTaskListManager::flushSaves() { saver_->flush(); }
