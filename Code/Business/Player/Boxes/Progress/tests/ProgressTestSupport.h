#pragma once
// One player window for the progress tests: the real facade in front of a recording engine box
// (its engine object is the engine fake), a progress box whose throttle reads the test's clock,
// a seek listener and the window's input, all on the real bus.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWheelEvent>

#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"
#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"

// Writes the engine-box calls the progress box causes into one ordered journal: "seek:<ms>:<acc>",
// "seeking:<0|1>" (the facade's marks), "playing:<0|1>" (the facade's pause and resume) and
// "pause:<0|1>" (the engine box's own pause, which swipes use).
class ProgressEngine : public RecordingEngineBox {
 public:
  void setIsSeeking(bool value) override;
  void setIsPlaying(bool value) override;
  void pause(bool pause) override;
  // The journal entries that begin with the prefix, in order.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;
};

class SeekListener : public ZQPlayerProgressBoxEvent {
 public:
  void onPlayerWillSeek(int64_t ms) override { targets.push_back(ms); }
  std::vector<int64_t> targets;
};

struct ProgressWindow {
  ProgressWindow();

  // Lets the throttle's last run lie further back than its interval, so the next live seek
  // goes at once.
  void letThrottleRest();
  // Sends the engine's progress report to the window.
  void report(int64_t ms);
  // Sends a key press through the window's input; whether any listener consumed it.
  bool press(const ZQPlayerHardwareEvent::KeyCodes& keyCodes);
  // Sends a trackpad event of the given phase and horizontal movement in points to the window.
  void swipe(Qt::ScrollPhase phase, int dx, long direction = 0);
  // The same with a movement in eighths of a degree and no pixel movement, as X11 reports it.
  void swipeAngle(Qt::ScrollPhase phase, int angleX);

  std::vector<std::string> seeks() const { return engine->callsStartingWith("seek:"); }

  ControlTestWindow window;
  std::shared_ptr<ProgressEngine> engine;
  std::shared_ptr<ZQPlayerControlBox> facade;
  std::shared_ptr<SeekListener> listener;
  std::shared_ptr<std::chrono::steady_clock::time_point> now;
  std::shared_ptr<ZQPlayerProgressBox> box;
};

// Runs the event loop until a block posted now with the given delay has run; used to let work
// that must not happen show itself before a test looks.
void runMainQueueFor(std::chrono::milliseconds delay);

// Stores an integer preference in the tests' defaults store.
void setPreference(const std::string& key, int64_t value);
