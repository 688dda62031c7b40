// Each picture request of the tab goes to the engine while there is one.
#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingController.h"

#include "Corvex/AppleCorvex.h"

void ZQPlayerEngineMediaSettingController::mediaSettingHue(int32_t hue, int32_t saturation, int32_t value) {
  if (auto engine = player.lock()) engine->hue(hue, saturation, value);
}

void ZQPlayerEngineMediaSettingController::mediaSettingDisplayAspect(int32_t numerator, int32_t denominator) {
  if (auto engine = player.lock()) engine->displayAspect(numerator, denominator);
}

void ZQPlayerEngineMediaSettingController::mediaSettingRotate(int32_t degrees, int32_t axis) {
  if (auto engine = player.lock()) engine->rotate(degrees, axis);
}
