// Media-key handlers hold the box weakly and are never removed: a closed window's handlers
// simply find their box gone.
#include "Business/Player/Boxes/MediaControl/ZQPlayerMediaControlBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"
#include "Platform/MediaKeys/RemoteCommandCenter.h"

using zq::platform::NowPlayingInfoCenter;
using zq::platform::NowPlayingPlaybackState;
using zq::platform::RemoteCommandCenter;
using zq::platform::RemoteCommandHandlerStatus;

void ZQPlayerMediaControlBox::init(const ZQPlayerBoxParameters& parameters) { ZQPlayerBaseBox::init(parameters); }

void ZQPlayerMediaControlBox::boxDidLoad() {
  if (boxManager()) registerRole<ZQPlayerEngineBoxEvent>();
  NowPlayingInfoCenter::defaultCenter().setPlaybackState(NowPlayingPlaybackState::unknown);

  std::weak_ptr<ZQPlayerBaseBox> weakSelf = weak_from_this();
  auto& center = RemoteCommandCenter::shared();
  center.playCommand().addTarget([weakSelf] {
    pausePlay(weakSelf, false);
    return RemoteCommandHandlerStatus::success;
  });
  center.pauseCommand().addTarget([weakSelf] {
    pausePlay(weakSelf, true);
    return RemoteCommandHandlerStatus::success;
  });
}

void ZQPlayerMediaControlBox::pausePlay(const std::weak_ptr<ZQPlayerBaseBox>& weakBox, bool pause) {
  auto box = weakBox.lock();
  if (!box) return;
  auto manager = box->boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(manager->id(),
                                                          [pause](ZQPlayerControlBoxInterface& facade) { facade.pausePlay(pause); });
}

void ZQPlayerMediaControlBox::onPlayerPauseChangedWithPause(bool pause) {
  NowPlayingInfoCenter::defaultCenter().setPlaybackState(pause ? NowPlayingPlaybackState::paused : NowPlayingPlaybackState::playing);
}

void ZQPlayerMediaControlBox::onPlayerDidEnd() {
  NowPlayingInfoCenter::defaultCenter().setPlaybackState(NowPlayingPlaybackState::stopped);
}

void ZQPlayerMediaControlBox::onPlayerDidStopWithFail(bool) {
  NowPlayingInfoCenter::defaultCenter().setPlaybackState(NowPlayingPlaybackState::stopped);
}
