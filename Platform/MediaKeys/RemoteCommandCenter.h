#pragma once
// The system's media commands (media keys, headphone buttons, the desktop's now-playing
// controls) as one process-wide centre: each command keeps the handlers added to it, in order,
// and runs them all when the desktop sends it. Handlers are never removed.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zq::platform {

// What a handler answers; the desktop is told nothing more than that the command was taken.
enum class RemoteCommandHandlerStatus { success = 0, noSuchContent = 100, noActionableNowPlayingItem = 110, commandFailed = 200 };

class RemoteCommand {
 public:
  using Handler = std::function<RemoteCommandHandlerStatus()>;

  void addTarget(Handler handler);
  bool hasTargets() const;
  // Runs every handler on the caller's thread, outside the lock; false when none exists.
  bool perform() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const Handler>> handlers_;
};

class RemoteCommandCenter {
 public:
  // Made on first use; that use also puts the player on the session bus.
  static RemoteCommandCenter& shared();

  RemoteCommand& playCommand() { return play_; }
  RemoteCommand& pauseCommand() { return pause_; }
  // Without a handler of its own the desktop's toggle becomes play or pause by the now-playing
  // state: pause while it says playing, play otherwise.
  RemoteCommand& togglePlayPauseCommand() { return toggle_; }
  RemoteCommand& stopCommand() { return stop_; }
  RemoteCommand& nextTrackCommand() { return next_; }
  RemoteCommand& previousTrackCommand() { return previous_; }

  // What the desktop's toggle does now, as described above; false when no handler ran.
  bool performTogglePlayPause();

 private:
  RemoteCommandCenter() = default;
  RemoteCommand play_, pause_, toggle_, stop_, next_, previous_;
};

}  // namespace zq::platform
