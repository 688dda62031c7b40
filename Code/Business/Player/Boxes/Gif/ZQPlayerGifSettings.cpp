#include "Business/Player/Boxes/Gif/ZQPlayerGifSettings.h"

#include <charconv>

#include "Business/Preference/Store/ZQPreference.h"

namespace {

// The whole text as one decimal integer with an optional sign.
std::optional<int64_t> decimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (*begin == '+') ++begin;
  if (begin == end || *begin == '+') return std::nullopt;
  int64_t value = 0;
  auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

namespace ZQPlayerGifSettings {

int32_t imageHeight(const std::optional<std::string>& quality) {
  switch (decimal(quality.value_or("0")).value_or(0)) {
    case 1:
      return 360;
    case 2:
      return 460;
    case 3:
      return 630;
    default:
      return 280;
  }
}

int64_t countdownSeconds(const std::optional<std::string>& time) {
  if (!time) return 10;
  return decimal(*time).value_or(10);
}

int32_t imageHeight() {
  const auto quality = ZQPreference::defaults().stringForKey("gifQuality");
  return imageHeight(quality);
}

int64_t countdownSeconds() { return countdownSeconds(ZQPreference::defaults().stringForKey("gifTime")); }

}  // namespace ZQPlayerGifSettings
