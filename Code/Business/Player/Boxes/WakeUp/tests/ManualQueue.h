#pragma once
// A main queue on a clock the test moves: blocks wait until their time has come and run, in
// time order, inside advance(); async blocks run at the next advance.
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"

class ManualQueue : public zq::platform::DispatchQueue {
 public:
  void async(std::function<void()> block) override { asyncAfter(std::chrono::milliseconds(0), std::move(block)); }
  void sync(std::function<void()> block) override { block(); }
  void asyncAfter(std::chrono::milliseconds delay, std::function<void()> block) override {
    pending_.emplace(now_ + delay.count(), std::move(block));
  }
  const std::string& label() const override { return label_; }
  bool isCurrent() const override { return true; }

  // Moves the clock by ms, running every block due on the way.
  void advance(long long ms) {
    const long long end = now_ + ms;
    while (!pending_.empty() && pending_.begin()->first <= end) {
      auto it = pending_.begin();
      now_ = it->first;
      auto block = std::move(it->second);
      pending_.erase(it);
      block();
    }
    now_ = end;
  }
  long long now() const { return now_; }

 private:
  std::multimap<long long, std::function<void()>> pending_;
  long long now_ = 0;
  std::string label_ = "manual";
};
