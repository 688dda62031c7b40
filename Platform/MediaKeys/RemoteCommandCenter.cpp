// Command handlers kept in order and run outside the lock, so a handler may add another.
#include "Platform/MediaKeys/RemoteCommandCenter.h"

#include "Platform/MediaKeys/MprisService.h"
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"

namespace zq::platform {

void RemoteCommand::addTarget(Handler handler) {
  if (!handler) return;
  {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::make_shared<const Handler>(std::move(handler)));
  }
  detail::MprisService::commandsChanged();
}

bool RemoteCommand::hasTargets() const {
  std::lock_guard lock(mutex_);
  return !handlers_.empty();
}

bool RemoteCommand::perform() const {
  std::vector<std::shared_ptr<const Handler>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = handlers_;
  }
  for (const auto& handler : snapshot) (*handler)();
  return !snapshot.empty();
}

RemoteCommandCenter& RemoteCommandCenter::shared() {
  static RemoteCommandCenter* const center = new RemoteCommandCenter;  // lives as long as the process
  detail::MprisService::start();
  return *center;
}

bool RemoteCommandCenter::performTogglePlayPause() {
  if (toggle_.hasTargets()) return toggle_.perform();
  if (NowPlayingInfoCenter::defaultCenter().playbackState() == NowPlayingPlaybackState::playing) return pause_.perform();
  return play_.perform();
}

}  // namespace zq::platform
