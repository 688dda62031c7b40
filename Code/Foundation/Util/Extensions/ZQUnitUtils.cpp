// Compact size text: two decimals at most, halves rounded away from zero, no space before the unit.
#include "Foundation/Util/Extensions/ZQUnitUtils.h"

#include <cmath>

#include "Foundation/Util/Extensions/ZQNumberText.h"

namespace {

std::string scaled(std::int64_t bytes, double unit, const char* suffix) {
  const double value = std::round(static_cast<double>(bytes) / unit * 100.0) / 100.0;
  return ZQNumberText::describe(value) + suffix;
}

}  // namespace

std::string ZQUnitUtils::sizeText(std::int64_t bytes) {
  if (bytes <= 1023) return std::to_string(bytes) + "B";
  if (bytes <= 1048575) return scaled(bytes, 1024.0, "KB");
  if (bytes <= 1073741823) return scaled(bytes, 1048576.0, "MB");
  return scaled(bytes, 1073741824.0, "GB");
}
