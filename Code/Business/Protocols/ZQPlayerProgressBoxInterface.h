#pragma once
// The seek pipeline of one player window, under "ZQPlayerProgressBoxInterface/<window id>".
#include <cstdint>
#include <functional>
#include <optional>

class ZQPlayerProgressBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerProgressBoxInterface";
  virtual ~ZQPlayerProgressBoxInterface() = default;
  // A final seek; the completion runs on the main queue once the seek has settled.
  virtual void seek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) = 0;
  // A live seek while the slider is dragged, coalesced with the ones before it.
  virtual void performSeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) = 0;
};
