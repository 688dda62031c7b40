#pragma once
// The process-wide now-playing state the desktop shows for the player. Only the playback state
// is published: no title, artwork or time.
#include <atomic>

namespace zq::platform {

enum class NowPlayingPlaybackState { unknown = 0, playing = 1, paused = 2, stopped = 3, interrupted = 4 };

class NowPlayingInfoCenter {
 public:
  // Made on first use; that use also puts the player on the session bus.
  static NowPlayingInfoCenter& defaultCenter();

  NowPlayingPlaybackState playbackState() const { return state_.load(); }
  // Any thread; the desktop hears the change on the main thread. The last write wins.
  void setPlaybackState(NowPlayingPlaybackState state);

 private:
  NowPlayingInfoCenter() = default;
  std::atomic<NowPlayingPlaybackState> state_{NowPlayingPlaybackState::unknown};
};

}  // namespace zq::platform
