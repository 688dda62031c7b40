#pragma once
// Waits until a condition holds, looking every 20 ms; false after a generous give-up time.
#include <chrono>
#include <functional>
#include <thread>

namespace zqtest {

inline bool eventually(const std::function<bool()>& condition, int seconds = 30) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace zqtest
