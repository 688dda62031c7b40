// A single-thread FIFO queue; the worker starts with the queue and drains it before it ends.
#include "Foundation/Util/Log/ZQLogQueue.h"

ZQLogQueue::ZQLogQueue(std::string name) : name_(std::move(name)) {
  worker_ = std::thread([this] { run(); });
}

ZQLogQueue::~ZQLogQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ZQLogQueue::setName(const std::string& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

std::string ZQLogQueue::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void ZQLogQueue::addOperation(std::function<void()> operation) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(operation));
  }
  wake_.notify_one();
}

void ZQLogQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return pending_.empty() && !running_; });
}

void ZQLogQueue::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) break;  // stopping with nothing left
    std::function<void()> operation = std::move(pending_.front());
    pending_.pop_front();
    running_ = true;
    lock.unlock();
    operation();
    lock.lock();
    running_ = false;
    if (pending_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}
