#pragma once
// The system's media keys for one player window: the play and pause commands of the shared
// remote command centre resume and pause the window through its facade, and the window's
// playback events set the process-wide now-playing state (the last window to write wins): the
// playback state, what plays, its position and its rate.
#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"

class ZQPlayerMediaControlBox : public ZQPlayerBaseBox, public ZQPlayerEngineBoxEvent, public ZQPlayerProgressBoxEvent {
 public:
  std::string className() const override { return "ZQPlayerMediaControlBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;
  void boxDidLoad() override;

  // ZQPlayerEngineBoxEvent
  void onPlayerPrepared() override;
  void onPlayerProgressChangedWithTime(int64_t ms) override;
  void onPlayerPauseChangedWithPause(bool pause) override;
  void onPlayerDidEnd() override;
  void onPlayerDidStopWithFail(bool fail) override;
  void onPlayerSpeedChangeWithSpeed(float speed) override;
  // ZQPlayerProgressBoxEvent
  void onPlayerWillSeek(int64_t ms) override;

 private:
  // Every facade of the window, when the box and its manager still exist.
  static void pausePlay(const std::weak_ptr<ZQPlayerBaseBox>& weakBox, bool pause);
  void publishStopped();
};
