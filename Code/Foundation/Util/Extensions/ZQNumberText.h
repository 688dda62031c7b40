#pragma once
// Locale-independent number texts shared by the display-text helpers.
#include <string>

struct ZQNumberText {
  ZQNumberText() = delete;

  // Shortest text that reads back as the same double, always with a fraction or an exponent:
  // 512.0, 1.5, 1e+16, 5e-05, inf, nan.
  static std::string describe(double value);
  // printf-style "%.<digits>f" in the C locale, whatever the process locale is.
  static std::string fixed(double value, int digits);
};
