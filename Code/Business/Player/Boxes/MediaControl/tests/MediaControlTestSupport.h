#pragma once
// One player window for the media-key tests: the real facade in front of a recording engine box
// (its engine object is the engine fake) and the media-control box, loaded, all on the real bus.
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/MediaControl/ZQPlayerMediaControlBox.h"

struct MediaWindow {
  // A window with an open medium, playing or paused.
  explicit MediaWindow(bool playing);

  // The pause requests the engine object heard: "pausePlay:1" pauses, "pausePlay:0" resumes.
  std::vector<std::string> pauseCalls() const;
  // What the engine box says of the window after the facade ran.
  bool playing() const { return engine->playing; }
  // Sends a playback event of the window as the engine box would.
  template <class F>
  void notify(F&& block) {
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, block);
  }

  ControlTestWindow window;
  std::shared_ptr<RecordingEngineBox> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<ZQPlayerMediaControlBox> box;
};
