#pragma once
// The picture tab's link to the engine: owned by the window's engine box, it holds the engine
// weakly and the tab as long as the tab lives.
#include <memory>

#include <QPointer>

#include "Business/Player/Boxes/MediaSetting/ZQPlayerEngineMediaSettingView.h"

namespace Corvex {
class AppleCorvex;
}

class ZQPlayerEngineMediaSettingController : public ZQPlayerEngineMediaSettingViewDelegate {
 public:
  std::weak_ptr<Corvex::AppleCorvex> player;
  QPointer<ZQPlayerEngineMediaSettingView> view;

  void mediaSettingHue(int32_t hue, int32_t saturation, int32_t value) override;
  void mediaSettingDisplayAspect(int32_t numerator, int32_t denominator) override;
  void mediaSettingRotate(int32_t degrees, int32_t axis) override;
  bool mediaSettingHasPlayer() const override { return !player.expired(); }
};
