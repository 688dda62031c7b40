#pragma once
// Seek announcements of one player window under "ZQPlayerProgressBoxEvent/<window id>".
#include <cstdint>

class ZQPlayerProgressBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerProgressBoxEvent";
  virtual ~ZQPlayerProgressBoxEvent() = default;
  // A seek to this position (ms) is about to be made; the target is shown before it lands.
  // A torrent swipe announces the positions it passes without seeking until it ends.
  virtual void onPlayerWillSeek(int64_t ms) {}
};
