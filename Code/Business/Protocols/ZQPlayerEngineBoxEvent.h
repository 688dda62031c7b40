#pragma once
// Playback notifications of one player window under "ZQPlayerEngineBoxEvent/<window id>": sent
// by the engine box, and by the casting box while a renderer plays. A listener overrides only
// what it wants to hear; everything arrives on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Corvex/CXTypes.h"

class ZQPlayerEngineBoxEvent {
 public:
  static constexpr const char* key = "ZQPlayerEngineBoxEvent";
  virtual ~ZQPlayerEngineBoxEvent() = default;

  // A new source is about to be given to the engine.
  virtual void onPlayerSourceWillChanged() {}
  // A new medium replaced the one before.
  virtual void onPlayerSourceDidChanged() {}
  virtual void onVideoHeaderDidOccured(const Corvex::CXVideoHeader& header) {}
  // The source is open and playing.
  virtual void onPlayerPrepared() {}
  virtual void onPlayerProgressChangedWithTime(int64_t ms) {}
  // A seek did not happen: playback goes on at ms, where it was.
  virtual void onPlayerSeekFailedAtTime(int64_t ms) {}
  virtual void onPlayerPauseChangedWithPause(bool pause) {}
  virtual void onPlayerWillStopWithFail(bool fail) {}
  virtual void onPlayerDidStopWithFail(bool fail) {}
  // The source played to its end; the stop follows, then onPlayerDidEnd.
  virtual void onPlayerWillEnd() {}
  virtual void onPlayerDidEnd() {}
  virtual void onPlayerAudioTracksUpdated(const std::vector<Corvex::CXAudioTrack>& tracks) {}
  virtual void onPlayerAudioTrackSelected(const Corvex::CXAudioTrack& track) {}
  virtual void onPlayerSubtitleDownloadFinishedWithFiles(const std::vector<std::string>& files) {}
  virtual void onPlayerSubtitleLoadFinishedWithSuccess(bool success, const std::string& path,
                                                       const std::string& title) {}
  virtual void onPlaylistThumbnailResponse(const std::string& path, int64_t duration,
                                           const Corvex::CXImagePtr& image) {}
  // A position thumbnail; id is the request kind the asker passed.
  virtual void onVideoThumbnailResponseWithImage(const Corvex::CXImagePtr& image, int32_t id) {}
  virtual void onPlayerHDRSupport() {}
  // The renderer role moved from one UUID to another (empty: none).
  virtual void onDMRUUIDChangeBefore(const std::string& before, const std::string& after) {}
  // A remote controller changed the play state or the volume.
  virtual void onPlayStatusChangeWithPlay(bool play) {}
  virtual void onVolumeChange() {}
  virtual void onPlayerSpeedChangeWithSpeed(float speed) {}
};
