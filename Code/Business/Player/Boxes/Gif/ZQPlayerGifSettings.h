#pragma once
// The two GIF settings as the recorder reads them: the picture height from "gifQuality" and the
// countdown length from "gifTime", each with its fall-back for a missing or unreadable text.
#include <cstdint>
#include <optional>
#include <string>

namespace ZQPlayerGifSettings {

// "1" 360, "2" 460, "3" 630; absent, empty, unreadable or any other number 280.
int32_t imageHeight(const std::optional<std::string>& quality);
// A whole decimal number of seconds (no further limit); absent, empty or unreadable 10.
int64_t countdownSeconds(const std::optional<std::string>& time);

// The same read from the defaults store.
int32_t imageHeight();
int64_t countdownSeconds();

}  // namespace ZQPlayerGifSettings
