#pragma once
// The process-wide now-playing state the desktop shows for the player: the playback state, and
// what plays (title, address, length), where it is and at what rate.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace zq::platform {

enum class NowPlayingPlaybackState { unknown = 0, playing = 1, paused = 2, stopped = 3, interrupted = 4 };

struct NowPlayingInfo {
  std::string title;
  std::string url;
  int64_t durationMs = 0;  // 0: unknown or live
  uint64_t serial = 0;     // set by the centre: a new value for every new medium
};

class NowPlayingInfoCenter {
 public:
  // Made on first use; that use also puts the player on the session bus.
  static NowPlayingInfoCenter& defaultCenter();

  NowPlayingPlaybackState playbackState() const { return state_.load(); }
  // Any thread; the desktop hears the change on the main thread. The last write wins.
  void setPlaybackState(NowPlayingPlaybackState state);

  // A new medium (none: nothing plays any more). Its position starts at startMs.
  void setNowPlayingInfo(std::optional<NowPlayingInfo> info, int64_t startMs = 0);
  std::optional<NowPlayingInfo> nowPlayingInfo() const;
  // The position the engine reported; with seeked the desktop is told of a jump.
  void setElapsedTime(int64_t ms, bool seeked = false);
  // Where playback is now: the last report, run on by the clock while playing.
  int64_t elapsedTime() const;
  void setPlaybackRate(double rate);
  double playbackRate() const;

 private:
  NowPlayingInfoCenter() = default;
  std::atomic<NowPlayingPlaybackState> state_{NowPlayingPlaybackState::unknown};
  mutable std::mutex mutex_;
  std::optional<NowPlayingInfo> info_;
  uint64_t serial_ = 0;
  int64_t elapsedMs_ = 0;
  std::chrono::steady_clock::time_point elapsedAt_ = std::chrono::steady_clock::now();
  double rate_ = 1.0;
};

}  // namespace zq::platform
