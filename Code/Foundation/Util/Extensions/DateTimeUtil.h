#pragma once
// Durations as clock text: "HH:MM:SS" and the short "MM:SS" / "H:MM:SS".
#include <string>

class DateTimeUtil {
 public:
  DateTimeUtil() = delete;

  // A value strictly between 0 and 1 shows as one second; others are rounded down.
  static std::string clockText(double seconds);
  static std::string shortClockText(double seconds);
};
