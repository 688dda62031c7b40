#pragma once
// The hover thumbnail of one player window, under "ZQPlayerSpritesInterface/<window id>": the
// control bar seeks to its time and hides it when the bar is pressed; a scrub hides it too.
#include <cstdint>

class ZQPlayerSpritesInterface {
 public:
  static constexpr const char* key = "ZQPlayerSpritesInterface";
  virtual ~ZQPlayerSpritesInterface() = default;

  // Hides the dot and the picture and forgets the time.
  virtual void hideSprite() = 0;
  // The media time in ms of the thumbnail shown, -1 when none is up.
  virtual int64_t currentSpriteTime() = 0;
};
