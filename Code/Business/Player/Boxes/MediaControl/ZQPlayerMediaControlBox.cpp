// Media-key handlers hold the box weakly and are never removed: a closed window's handlers
// simply find their box gone.
#include "Business/Player/Boxes/MediaControl/ZQPlayerMediaControlBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"
#include "Platform/MediaKeys/RemoteCommandCenter.h"

using zq::platform::NowPlayingInfo;
using zq::platform::NowPlayingInfoCenter;
using zq::platform::NowPlayingPlaybackState;
using zq::platform::RemoteCommandCenter;
using zq::platform::RemoteCommandHandlerStatus;

void ZQPlayerMediaControlBox::init(const ZQPlayerBoxParameters& parameters) { ZQPlayerBaseBox::init(parameters); }

void ZQPlayerMediaControlBox::boxDidLoad() {
  if (boxManager()) {
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerProgressBoxEvent>();
  }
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

void ZQPlayerMediaControlBox::onPlayerPrepared() {
  // A started medium (also one the list advanced to) plays: the desktop hears so at once, with
  // what it is, rather than the "Stopped" of the end before it.
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  if (!engine) return;
  NowPlayingInfo info;
  const QUrl url = engine->mediaURL();
  info.url = url.toString().toStdString();
  info.title = (url.isLocalFile() ? url.fileName() : url.toDisplayString()).toStdString();
  if (auto player = engine->player()) info.durationMs = player->getVideoTimeLength();
  auto& center = NowPlayingInfoCenter::defaultCenter();
  center.setNowPlayingInfo(info, engine->playbackTime());
  if (auto player = engine->player()) center.setPlaybackRate(player->playSpeed());
  center.setPlaybackState(engine->isPlaying() ? NowPlayingPlaybackState::playing : NowPlayingPlaybackState::paused);
}

void ZQPlayerMediaControlBox::onPlayerProgressChangedWithTime(int64_t ms) {
  NowPlayingInfoCenter::defaultCenter().setElapsedTime(ms);
}

void ZQPlayerMediaControlBox::onPlayerWillSeek(int64_t ms) {
  NowPlayingInfoCenter::defaultCenter().setElapsedTime(ms, true);
}

void ZQPlayerMediaControlBox::onPlayerSpeedChangeWithSpeed(float speed) {
  NowPlayingInfoCenter::defaultCenter().setPlaybackRate(speed);
}

void ZQPlayerMediaControlBox::onPlayerPauseChangedWithPause(bool pause) {
  NowPlayingInfoCenter::defaultCenter().setPlaybackState(pause ? NowPlayingPlaybackState::paused : NowPlayingPlaybackState::playing);
}

void ZQPlayerMediaControlBox::onPlayerDidEnd() { publishStopped(); }

void ZQPlayerMediaControlBox::onPlayerDidStopWithFail(bool) { publishStopped(); }

void ZQPlayerMediaControlBox::publishStopped() {
  auto& center = NowPlayingInfoCenter::defaultCenter();
  center.setPlaybackState(NowPlayingPlaybackState::stopped);
  center.setNowPlayingInfo(std::nullopt);
}
