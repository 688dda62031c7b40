#pragma once
// Dispatch queues: the main queue (the Qt loop), named serial queues (one thread each, FIFO),
// a global pool, delayed work and cancellable work items.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zq::platform {

// A unit of work that can be cancelled before it runs; cancelling a running item only marks it.
class DispatchWorkItem {
 public:
  explicit DispatchWorkItem(std::function<void()> block);
  void perform();  // runs the block unless cancelled
  void cancel();
  bool isCancelled() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class DispatchQueue {
 public:
  virtual ~DispatchQueue() = default;

  // The application's main thread (the Qt event loop). Blocks posted before the loop runs
  // are run on its first turns, in order.
  static std::shared_ptr<DispatchQueue> main();
  // A process-wide concurrent pool.
  static std::shared_ptr<DispatchQueue> global();
  // A new serial queue with its own thread; blocks run one at a time in FIFO order.
  // The thread ends when the last reference to the queue is dropped, after the queued blocks ran.
  static std::shared_ptr<DispatchQueue> serial(const std::string& label);

  virtual void async(std::function<void()> block) = 0;
  // Runs the block on the queue and waits for it; on the queue's own thread it runs inline.
  virtual void sync(std::function<void()> block) = 0;
  virtual void asyncAfter(std::chrono::milliseconds delay, std::function<void()> block) = 0;
  void async(const std::shared_ptr<DispatchWorkItem>& item);
  void asyncAfter(std::chrono::milliseconds delay, const std::shared_ptr<DispatchWorkItem>& item);

  virtual const std::string& label() const = 0;
  // True when called on this queue (for the main queue: on the main thread).
  virtual bool isCurrent() const = 0;

  // Runs a block at most once per process for a given token; the block runs under one
  // recursive lock, so it may itself call once() with another token.
  static void once(const std::string& token, const std::function<void()>& block);
};

}  // namespace zq::platform
