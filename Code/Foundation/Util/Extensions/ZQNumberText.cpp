// Number texts through std::to_chars, which never looks at the process locale (a decimal comma
// under a German locale would change stored and shown texts).
#include "Foundation/Util/Extensions/ZQNumberText.h"

#include <charconv>
#include <cmath>

std::string ZQNumberText::describe(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool exponent = magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4);
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (!exponent && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string ZQNumberText::fixed(double value, int digits) {
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  if (result.ec != std::errc()) return describe(value);
  return std::string(buffer, result.ptr);
}
