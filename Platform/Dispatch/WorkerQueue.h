#pragma once
// The engine behind serial queues and the global pool: a FIFO of ready blocks, a due-time
// ordered list of delayed blocks, and a fixed set of worker threads that drain them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace zq::platform::detail {

class WorkerQueue : public std::enable_shared_from_this<WorkerQueue> {
 public:
  using Clock = std::chrono::steady_clock;

  WorkerQueue(std::string label, unsigned threadCount);

  // Starts the worker threads; each keeps the queue alive until it leaves.
  void start();
  void post(std::function<void()> block);
  void postAt(Clock::time_point due, std::function<void()> block);
  // No more owners: the workers run every queued and delayed block, then end.
  void close();

  // True when the calling thread is one of this queue's workers.
  bool isCurrent() const;
  const std::string& label() const { return label_; }

 private:
  void workerLoop();

  const std::string label_;
  const unsigned threadCount_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> ready_;
  // Keyed by due time then post order, so equal due times keep FIFO order.
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> delayed_;
  std::uint64_t nextSequence_ = 0;
  bool closed_ = false;
};

}  // namespace zq::platform::detail
