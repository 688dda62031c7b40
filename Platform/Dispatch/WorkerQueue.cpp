// Worker threads for serial queues and the global pool.
#include "Platform/Dispatch/WorkerQueue.h"

#include <thread>

namespace zq::platform::detail {

namespace {
// The queue whose worker is the calling thread (none on other threads).
thread_local const WorkerQueue* tCurrentQueue = nullptr;
}  // namespace

WorkerQueue::WorkerQueue(std::string label, unsigned threadCount)
    : label_(std::move(label)), threadCount_(threadCount == 0 ? 1 : threadCount) {}

void WorkerQueue::start() {
  for (unsigned i = 0; i < threadCount_; ++i) {
    // Detached: the last owner may be a block on this very thread, or a thread that a queued
    // block waits on (main().sync), so nobody may wait for the worker to end.
    std::thread([self = shared_from_this()] { self->workerLoop(); }).detach();
  }
}

void WorkerQueue::post(std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(block));
  }
  wake_.notify_one();
}

void WorkerQueue::postAt(Clock::time_point due, std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    delayed_.emplace(std::make_pair(due, nextSequence_++), std::move(block));
  }
  // Every worker re-computes its wait, since the new block may be due earliest.
  wake_.notify_all();
}

void WorkerQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
}

bool WorkerQueue::isCurrent() const { return tCurrentQueue == this; }

void WorkerQueue::workerLoop() {
  tCurrentQueue = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
      ready_.push_back(std::move(delayed_.begin()->second));
      delayed_.erase(delayed_.begin());
    }
    if (!ready_.empty()) {
      auto block = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      block();
      // The block and whatever it captured are released before the lock is taken again.
      block = nullptr;
      lock.lock();
      continue;
    }
    if (closed_ && delayed_.empty()) break;
    if (delayed_.empty()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, delayed_.begin()->first.first);
    }
  }
  lock.unlock();
  tCurrentQueue = nullptr;
}

}  // namespace zq::platform::detail
