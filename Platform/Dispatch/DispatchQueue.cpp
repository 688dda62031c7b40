// Dispatch queues: the main queue on the Qt loop, serial queues and the global pool on
// worker threads, work items and run-once tokens.
#include "Platform/Dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Platform/Dispatch/WorkerQueue.h"

namespace zq::platform {

// ---- work items ----

struct DispatchWorkItem::State {
  std::function<void()> block;
  std::atomic<bool> cancelled{false};
};

DispatchWorkItem::DispatchWorkItem(std::function<void()> block) : state_(std::make_shared<State>()) {
  state_->block = std::move(block);
}

void DispatchWorkItem::perform() {
  if (!state_->cancelled.load() && state_->block) state_->block();
}

void DispatchWorkItem::cancel() { state_->cancelled.store(true); }

bool DispatchWorkItem::isCancelled() const { return state_->cancelled.load(); }

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) {
  async([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(std::chrono::milliseconds delay, const std::shared_ptr<DispatchWorkItem>& item) {
  asyncAfter(delay, [item] { item->perform(); });
}

namespace {

// Runs the block where post() puts it and waits; exceptions reach the caller.
template <class Post>
void postAndWait(Post&& post, std::function<void()> block) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(block));
  auto done = task->get_future();
  post([task] { (*task)(); });
  done.get();
}

// ---- main queue ----

// Static initialisation runs on the main thread; this stands in until the Qt application exists.
const std::thread::id gStartupThread = std::this_thread::get_id();

class MainQueue final : public DispatchQueue {
 public:
  void async(std::function<void()> block) override {
    std::lock_guard lock(mutex_);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      pending_.push_back(std::move(block));
      return;
    }
    flushLocked(app);
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
  }

  void sync(std::function<void()> block) override {
    if (isCurrent()) {
      block();
      return;
    }
    postAndWait([this](std::function<void()> b) { async(std::move(b)); }, std::move(block));
  }

  void asyncAfter(std::chrono::milliseconds delay, std::function<void()> block) override {
    const auto due = std::chrono::steady_clock::now() + delay;
    // Timers are started on the main thread itself; the remaining delay is measured there.
    async([due, block = std::move(block)]() mutable {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
      QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                         QCoreApplication::instance(), std::move(block));
    });
  }

  const std::string& label() const override { return label_; }

  bool isCurrent() const override {
    if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gStartupThread;
  }

  // Blocks posted before the application object existed go to its loop, in order.
  void flush() {
    std::lock_guard lock(mutex_);
    if (QCoreApplication* app = QCoreApplication::instance()) flushLocked(app);
  }

 private:
  void flushLocked(QCoreApplication* app) {
    for (auto& block : pending_) QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
    pending_.clear();
  }

  const std::string label_ = "main";
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

const std::shared_ptr<MainQueue>& mainQueue() {
  // Never destroyed: worker threads may still post while the process exits.
  static auto* queue = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
  return *queue;
}

void flushMainQueueAtStartup() { mainQueue()->flush(); }

// ---- serial queues and the pool ----

class WorkerDispatchQueue final : public DispatchQueue {
 public:
  WorkerDispatchQueue(const std::string& label, unsigned threads)
      : queue_(std::make_shared<detail::WorkerQueue>(label, threads)) {
    queue_->start();
  }
  // The worker finishes the queued blocks on its own and then ends.
  ~WorkerDispatchQueue() override { queue_->close(); }

  void async(std::function<void()> block) override { queue_->post(std::move(block)); }

  void sync(std::function<void()> block) override {
    if (queue_->isCurrent()) {
      block();
      return;
    }
    postAndWait([this](std::function<void()> b) { queue_->post(std::move(b)); }, std::move(block));
  }

  void asyncAfter(std::chrono::milliseconds delay, std::function<void()> block) override {
    queue_->postAt(detail::WorkerQueue::Clock::now() + delay, std::move(block));
  }

  const std::string& label() const override { return queue_->label(); }
  bool isCurrent() const override { return queue_->isCurrent(); }

 private:
  std::shared_ptr<detail::WorkerQueue> queue_;
};

}  // namespace

}  // namespace zq::platform

// Runs while the Qt application object is being made.
static void zqFlushMainQueueAtStartup() { zq::platform::flushMainQueueAtStartup(); }
Q_COREAPP_STARTUP_FUNCTION(zqFlushMainQueueAtStartup)

namespace zq::platform {

std::shared_ptr<DispatchQueue> DispatchQueue::main() { return mainQueue(); }

std::shared_ptr<DispatchQueue> DispatchQueue::global() {
  // Never destroyed, like the main queue; its threads live as long as the process.
  static auto* queue = new std::shared_ptr<DispatchQueue>(
      std::make_shared<WorkerDispatchQueue>("global", std::max(1u, std::thread::hardware_concurrency())));
  return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(const std::string& label) {
  return std::make_shared<WorkerDispatchQueue>(label, 1);
}

void DispatchQueue::once(const std::string& token, const std::function<void()>& block) {
  static auto* mutex = new std::recursive_mutex;
  static auto* done = new std::unordered_set<std::string>;
  std::lock_guard lock(*mutex);
  // Marked before running, so the block calling once() with its own token does not recurse.
  if (!done->insert(token).second) return;
  block();
}

}  // namespace zq::platform
