#pragma once
// The playback facade of one player window, under "ZQPlayerControlBoxInterface/<window id>".
class ZQPlayerControlBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerControlBoxInterface";
  virtual ~ZQPlayerControlBoxInterface() = default;
  // Whether what the window plays (here or on the renderer) is playing rather than paused.
  virtual bool isPlaying() = 0;
  // true pauses, false resumes what the window plays.
  virtual void pausePlay(bool pause) = 0;
  // Stops what the window plays (on the renderer while casting, else in the engine).
  virtual void stop(bool withFail) = 0;
};
