#pragma once
// Runs a request at once when the previous run is older than the interval, else one full interval
// later; a newer request replaces the pending one, so the latest request is the one that runs.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"

class Throttle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // interval in milliseconds. The clock measures the time since the last run; it is the steady
  // clock unless a test drives its own. The creation time counts as the last run.
  Throttle(std::string label, std::int64_t interval, std::shared_ptr<zq::platform::DispatchQueue> queue,
           Clock clock = [] { return std::chrono::steady_clock::now(); });

  // Not locked: one calling thread at a time. The run time is recorded on the queue's thread and
  // read on the caller's, so it is kept atomically. A submitted item still runs after the
  // throttle is gone; it then only skips recording its run time.
  void call(std::function<void()> action);

  std::chrono::steady_clock::time_point lastTime() const;

  const std::string label;
  const std::int64_t interval;
  const std::shared_ptr<zq::platform::DispatchQueue> queue;

 private:
  struct State {
    Clock clock;
    std::atomic<std::chrono::steady_clock::time_point> lastTime;
  };
  std::shared_ptr<State> state_;
  std::shared_ptr<zq::platform::DispatchWorkItem> workItem_;
};
