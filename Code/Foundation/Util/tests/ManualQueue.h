#pragma once
// A dispatch queue driven by hand: delayed blocks run only when the test moves its clock on,
// in order of due time, then of submission.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Platform/Dispatch/DispatchQueue.h"

class ManualQueue : public zq::platform::DispatchQueue {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  void async(std::function<void()> block) override { asyncAfter(std::chrono::milliseconds(0), std::move(block)); }
  void sync(std::function<void()> block) override { block(); }
  void asyncAfter(std::chrono::milliseconds delay, std::function<void()> block) override {
    pending_.emplace(std::make_pair(now_ + delay, next_++), std::move(block));
  }
  const std::string& label() const override { return label_; }
  bool isCurrent() const override { return true; }

  TimePoint now() const { return now_; }
  // Moves the clock to start + ms, running every block that falls due on the way at its time.
  void advanceTo(std::int64_t ms) {
    const TimePoint target = start_ + std::chrono::milliseconds(ms);
    while (!pending_.empty() && pending_.begin()->first.first <= target) {
      auto node = pending_.extract(pending_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    now_ = target;
  }
  std::int64_t elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_).count();
  }
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  TimePoint start_ = TimePoint() + std::chrono::hours(1000);  // "long ago" is then well defined
  TimePoint now_ = start_;
  std::uint64_t next_ = 0;
  std::map<std::pair<TimePoint, std::uint64_t>, std::function<void()>> pending_;
  std::string label_ = "manual";
};
