#pragma once
// Runs only the last of a burst of requests, a fixed time after that last request.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"

class Debouncer {
 public:
  // interval in milliseconds; below 1 the work runs synchronously on the queue, so such a
  // debouncer must not be called from that queue.
  Debouncer(std::string label, std::int64_t interval, std::shared_ptr<zq::platform::DispatchQueue> queue);

  // Cancels the pending work and schedules this one. Not locked: one calling thread at a time.
  void call(std::function<void()> action);
  // Cancels the pending work, if any, and forgets it.
  void cancel();

  const std::string label;
  const std::int64_t interval;
  const std::shared_ptr<zq::platform::DispatchQueue> queue;

 private:
  std::shared_ptr<zq::platform::DispatchWorkItem> workItem_;
};
