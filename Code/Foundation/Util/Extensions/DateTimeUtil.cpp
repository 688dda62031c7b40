// Clock texts of durations.
#include "Foundation/Util/Extensions/DateTimeUtil.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

std::int64_t wholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;  // never passed by callers; keeps the cast defined
  if (seconds > 0 && seconds < 1) return 1;
  return static_cast<std::int64_t>(std::floor(seconds));
}

}  // namespace

std::string DateTimeUtil::clockText(double seconds) {
  const std::int64_t total = wholeSeconds(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, total / 3600, (total % 3600) / 60,
                total % 60);
  return text;
}

std::string DateTimeUtil::shortClockText(double seconds) {
  const std::int64_t total = wholeSeconds(seconds);
  char text[64];
  if (total < 3600) {
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, total / 3600, (total % 3600) / 60,
                  total % 60);
  }
  return text;
}
