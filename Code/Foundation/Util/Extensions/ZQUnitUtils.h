#pragma once
// File sizes as compact display text: "512B", "1.5KB", "1.0MB", "2.25GB".
#include <cstdint>
#include <string>

class ZQUnitUtils {
 public:
  ZQUnitUtils() = delete;

  static std::string sizeText(std::int64_t bytes);
};
