// Debouncing over a dispatch queue's cancellable work items.
#include "Foundation/Util/Timing/Debouncer.h"

#include <chrono>

Debouncer::Debouncer(std::string label, std::int64_t interval, std::shared_ptr<zq::platform::DispatchQueue> queue)
    : label(std::move(label)), interval(interval), queue(std::move(queue)) {}

void Debouncer::call(std::function<void()> action) {
  if (workItem_) workItem_->cancel();
  auto item = std::make_shared<zq::platform::DispatchWorkItem>(std::move(action));
  workItem_ = item;
  if (interval < 1) {
    queue->sync([item] { item->perform(); });
  } else {
    queue->asyncAfter(std::chrono::milliseconds(interval), item);
  }
}

void Debouncer::cancel() {
  if (workItem_) workItem_->cancel();
  workItem_.reset();
}
