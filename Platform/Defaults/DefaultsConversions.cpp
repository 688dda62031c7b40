// Read conversions: numbers are numbers whatever their stored width, texts read by their
// leading number, and "YES"/"true" read as true.
#include "Platform/Defaults/DefaultsConversions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zq::platform::detail {

namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool equalsIgnoringCase(const std::string& text, const char* word) {
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

// Leading white space, an optional sign and digits; anything after is ignored. Saturates.
std::int64_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (!negative) {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    } else {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    }
  }
  return value;
}

// Leading white space, an optional sign, then the longest decimal number; else 0.
double leadingDouble(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; read it as the infinity or zero it is.
    const std::string digits(text.data() + i, end);
    value = std::strtod(digits.c_str(), nullptr);
  } else if (error != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

std::int64_t truncateToInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775808.0) return kMax;
  if (d <= -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(d);
}

}  // namespace

bool toBool(const DefaultsValue& value) {
  if (const auto* b = value.get<bool>()) return *b;
  if (const auto* i = value.get<std::int64_t>()) return *i != 0;
  if (const auto* d = value.get<double>()) return *d != 0;
  if (const auto* s = value.get<std::string>()) {
    if (equalsIgnoringCase(*s, "yes") || equalsIgnoringCase(*s, "true")) return true;
    return leadingInteger(*s) != 0;
  }
  return false;
}

std::int64_t toInteger(const DefaultsValue& value) {
  if (const auto* i = value.get<std::int64_t>()) return *i;
  if (const auto* d = value.get<double>()) return truncateToInteger(*d);
  if (const auto* b = value.get<bool>()) return *b ? 1 : 0;
  if (const auto* s = value.get<std::string>()) return leadingInteger(*s);
  return 0;
}

double toDouble(const DefaultsValue& value) {
  if (const auto* d = value.get<double>()) return *d;
  if (const auto* i = value.get<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* b = value.get<bool>()) return *b ? 1 : 0;
  if (const auto* s = value.get<std::string>()) return leadingDouble(*s);
  return 0;
}

std::optional<std::string> toString(const DefaultsValue& value) {
  if (const auto* s = value.get<std::string>()) return *s;
  if (const auto* i = value.get<std::int64_t>()) return std::to_string(*i);
  if (const auto* b = value.get<bool>()) return std::string(*b ? "1" : "0");
  if (const auto* d = value.get<double>()) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    if (error == std::errc()) return std::string(buffer, end);
  }
  return std::nullopt;
}

}  // namespace zq::platform::detail
