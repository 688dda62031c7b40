#pragma once
// The playback facade of one player window, under "ZQPlayerControlBoxInterface/<window id>".
class ZQPlayerControlBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerControlBoxInterface";
  virtual ~ZQPlayerControlBoxInterface() = default;
  // Stops what the window plays (on the renderer while casting, else in the engine).
  virtual void stop(bool withFail) = 0;
};
