// The published now-playing state; the bus service reads it when asked and announces changes.
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"

#include "Platform/MediaKeys/MprisService.h"

namespace zq::platform {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
  static NowPlayingInfoCenter* const center = new NowPlayingInfoCenter;  // lives as long as the process
  detail::MprisService::start();
  return *center;
}

void NowPlayingInfoCenter::setPlaybackState(NowPlayingPlaybackState state) {
  {
    // The running clock is anchored where the state changes, so a pause holds the position.
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (state_.load() == NowPlayingPlaybackState::playing)
      elapsedMs_ += static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - elapsedAt_).count() * rate_);
    elapsedAt_ = now;
    state_.store(state);
  }
  detail::MprisService::stateChanged();
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info, int64_t startMs) {
  {
    std::lock_guard lock(mutex_);
    if (info) info->serial = ++serial_;
    info_ = std::move(info);
    elapsedMs_ = startMs;
    elapsedAt_ = std::chrono::steady_clock::now();
  }
  detail::MprisService::stateChanged();
}

std::optional<NowPlayingInfo> NowPlayingInfoCenter::nowPlayingInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void NowPlayingInfoCenter::setElapsedTime(int64_t ms, bool seeked) {
  {
    std::lock_guard lock(mutex_);
    elapsedMs_ = ms;
    elapsedAt_ = std::chrono::steady_clock::now();
  }
  if (seeked) detail::MprisService::positionJumped();
}

int64_t NowPlayingInfoCenter::elapsedTime() const {
  std::lock_guard lock(mutex_);
  int64_t ms = elapsedMs_;
  if (state_.load() == NowPlayingPlaybackState::playing)
    ms += static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - elapsedAt_).count() * rate_);
  if (info_ && info_->durationMs > 0 && ms > info_->durationMs) ms = info_->durationMs;
  return ms < 0 ? 0 : ms;
}

void NowPlayingInfoCenter::setPlaybackRate(double rate) {
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (state_.load() == NowPlayingPlaybackState::playing)
      elapsedMs_ += static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - elapsedAt_).count() * rate_);
    elapsedAt_ = now;
    rate_ = rate > 0 ? rate : 1.0;
  }
  detail::MprisService::stateChanged();
}

double NowPlayingInfoCenter::playbackRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

}  // namespace zq::platform
