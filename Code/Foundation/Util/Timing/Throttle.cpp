// Throttling over a dispatch queue's cancellable work items.
#include "Foundation/Util/Timing/Throttle.h"

Throttle::Throttle(std::string label, std::int64_t interval, std::shared_ptr<zq::platform::DispatchQueue> queue,
                   Clock clock)
    : label(std::move(label)), interval(interval), queue(std::move(queue)), state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
  state_->lastTime = state_->clock();
}

std::chrono::steady_clock::time_point Throttle::lastTime() const { return state_->lastTime.load(); }

void Throttle::call(std::function<void()> action) {
  if (workItem_) workItem_->cancel();
  std::weak_ptr<State> weakState = state_;
  workItem_ = std::make_shared<zq::platform::DispatchWorkItem>([weakState, action = std::move(action)] {
    if (auto state = weakState.lock()) state->lastTime.store(state->clock());
    action();
  });

  const std::chrono::duration<double> elapsed = state_->clock() - state_->lastTime.load();
  const bool quiet = elapsed.count() > static_cast<double>(interval) / 1000.0;
  queue->asyncAfter(quiet ? std::chrono::milliseconds(0) : std::chrono::milliseconds(interval), workItem_);
}
