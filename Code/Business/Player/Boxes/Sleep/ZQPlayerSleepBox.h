#pragma once
// Keeps the display awake while the window plays: preparation and resumption take the
// process-wide assertion, a pause, the end or a stop releases it.
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

class ZQPlayerSleepBox : public ZQPlayerBaseBox, public ZQPlayerEngineBoxEvent {
 public:
  std::string className() const override { return "ZQPlayerSleepBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerPauseChangedWithPause(bool pause) override;
  void onPlayerDidEnd() override;
  void onPlayerDidStopWithFail(bool fail) override;
};
