#pragma once
// The numbers the preference pages offer for a key (a menu's values, a slider's range), so that a
// stored number is used only within them: an edited or damaged settings file cannot make the
// player start 100,000 decoding threads or play at 10,000 times the speed.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Defaults/UserDefaults.h"

class ZQPreferenceLimits {
 public:
  ZQPreferenceLimits() = delete;

  // The smallest and largest number offered for the key; none for a key without numeric choices.
  static std::optional<std::pair<double, double>> offeredRange(const std::string& key);
  // The stored number brought into the offered range (a number outside goes to the nearer end;
  // one that is not finite to the lower end); unchanged for keys without a range.
  static double clamped(const std::string& key, double stored);
  static std::int64_t clamped(const std::string& key, std::int64_t stored);
  // Reads through the store's conversions, then clamps.
  static std::int64_t integerForKey(const std::string& key, const zq::platform::UserDefaults& store);
  static double doubleForKey(const std::string& key, const zq::platform::UserDefaults& store);
};
