#pragma once
// The one process-wide assertion that keeps the display awake while something plays. Any
// window may take or release it; a second take while it is held takes nothing more.
#include <cstdint>

class ZQSleepUtil {
 public:
  ZQSleepUtil() = default;

  // Takes the assertion unless it is held; a refusal leaves it not held, so the next call tries again.
  static void preventSleep();
  // Releases the assertion when it is held; a refusal leaves it held.
  static void allowSleep();

  static bool isPreventing();
  static uint32_t assertionID();
};
