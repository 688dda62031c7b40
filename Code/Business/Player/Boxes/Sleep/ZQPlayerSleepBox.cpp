// The window's playback events moved onto the shared keep-awake assertion.
#include "Business/Player/Boxes/Sleep/ZQPlayerSleepBox.h"

#include "Business/Player/Boxes/Sleep/ZQSleepUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQPlayerSleepBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) registerRole<ZQPlayerEngineBoxEvent>();
}

void ZQPlayerSleepBox::onPlayerPrepared() {
  ZQLog::log(2, TAG(), "onPlayerPrepared, preventSleep");
  ZQSleepUtil::preventSleep();
}

void ZQPlayerSleepBox::onPlayerPauseChangedWithPause(bool pause) {
  if (pause) {
    ZQLog::log(2, TAG(), "onPlayStatusChange, allowSleep");
    ZQSleepUtil::allowSleep();
  } else {
    ZQLog::log(2, TAG(), "onPlayStatusChange, preventSleep");
    ZQSleepUtil::preventSleep();
  }
}

void ZQPlayerSleepBox::onPlayerDidEnd() {
  ZQLog::log(2, TAG(), "onPlayerDidEnd, allowSleep");
  ZQSleepUtil::allowSleep();
}

void ZQPlayerSleepBox::onPlayerDidStopWithFail(bool) {
  ZQLog::log(2, TAG(), "onPlayerDidStop, allowSleep");
  ZQSleepUtil::allowSleep();
}
