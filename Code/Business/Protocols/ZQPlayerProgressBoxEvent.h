#pragma once
// Seek announcements of one player window under "ZQPlayerProgressBoxEvent/<window id>".
#include <cstdint>

class ZQPlayerProgressBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerProgressBoxEvent";
  virtual ~ZQPlayerProgressBoxEvent() = default;
  // A seek to this position (ms) is about to be made.
  virtual void onPlayerWillSeek(int64_t ms) {}
};
