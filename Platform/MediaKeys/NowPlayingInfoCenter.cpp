// The published playback state; the bus service reads it when asked and announces changes.
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"

#include "Platform/MediaKeys/MprisService.h"

namespace zq::platform {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
  static NowPlayingInfoCenter* const center = new NowPlayingInfoCenter;  // lives as long as the process
  detail::MprisService::start();
  return *center;
}

void NowPlayingInfoCenter::setPlaybackState(NowPlayingPlaybackState state) {
  state_.store(state);
  detail::MprisService::stateChanged();
}

}  // namespace zq::platform
