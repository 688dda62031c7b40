#pragma once
// The progress box of a player window: every seek of the window passes through it. It turns the
// Left and Right arrow keys and horizontal trackpad swipes into seeks and runs the seek pipeline
// that the control bar, the A-B loop and the Touch Bar use.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Foundation/Util/Timing/Debouncer.h"
#include "Foundation/Util/Timing/Throttle.h"

class ZQPlayerProgressBox : public ZQPlayerBaseBox,
                            public ZQPlayerProgressBoxInterface,
                            public ZQPlayerEngineBoxEvent,
                            public ZQPlayerHardwareEvent {
 public:
  static constexpr const char* kSeekDurationKey = "seekDurationKey";
  static constexpr const char* kSeekHideControlsKey = "seekHideControlsKey";
  static constexpr std::uint16_t kLeftArrowKeyCode = 123;
  static constexpr std::uint16_t kRightArrowKeyCode = 124;
  // Seeks stop this far before the end, so that a seek never ends the medium.
  static constexpr int64_t kEndMargin = 1000;

  // The clock only paces the live-seek throttle; tests drive their own.
  explicit ZQPlayerProgressBox(Throttle::Clock clock = [] { return std::chrono::steady_clock::now(); });
  std::string className() const override { return "ZQPlayerProgressBox"; }

  // Base first, then the progress role, the engine events and the input, in that order.
  void init(const ZQPlayerBoxParameters& parameters) override;

  // --- ZQPlayerProgressBoxInterface ---
  int64_t toPlaybackTime() const override { return toPlaybackTime_; }
  void seek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) override;
  void performSeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) override;
  bool seekForward(std::function<void()> completion) override;
  bool seekBackward(std::function<void()> completion) override;

  // --- Steps of the pipeline ---
  // Runs the step once the picture shows the new position: at once while the medium plays or
  // is marked seeking, else after a short resume and pause again.
  void refreshPausedFrame(std::function<void()> step);
  // Pauses every facade of the window, then runs the step a moment later.
  void pauseThenRun(std::function<void()> step);
  // Clears the seeking marks after the last seek, then runs the completion.
  void runAfterSeekSettles(std::function<void()> completion);

  // --- ZQPlayerEngineBoxEvent ---
  void onPlayerProgressChangedWithTime(int64_t ms) override;
  void onPlayerSeekFailedAtTime(int64_t ms) override;

  // --- ZQPlayerHardwareEvent: [123] and [124], horizontal swipes ---
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  void fingerMoveWith(QWheelEvent& event, long direction) override;

  // The last swipe target that was accepted (ms).
  int64_t lastSeekTime() const { return lastSeekTime_; }
  // The pause state a swipe restores at its end; false means that playback ran before it.
  std::optional<bool> isPauseBeforeSeek() const { return isPauseBeforeSeek_; }

 private:
  void applySeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion);
  void clearSeekingIfRecorded();
  void announce(int64_t ms);

  bool handleArrowKey(bool backward);
  void muteForSeek();
  void scheduleMuteRestore();
  // Shows the hidden controls for a moment after a key seek, when "seekHideControlsKey" asks.
  void wakeControlsAfterSeek();
  int64_t seekStep() const;

  void handleSwipe(QWheelEvent& event);
  // The position a swipe of delta units reaches from toPlaybackTime; -1 outside the medium.
  int64_t swipeTarget(double delta);
  void finishSeek();
  // Puts back the pause state recorded at a swipe's start, then the sound.
  void restoreAfterSwipe(bool engineStillRuns);

  std::weak_ptr<ZQPlayerProgressBox> weakSelf();

  int64_t toPlaybackTime_ = 0;
  Debouncer seekStatusDebouncer_;
  Debouncer screenRefreshDebouncer_;
  Throttle progressThrottle_;
  Debouncer progressDebouncer_;
  std::optional<bool> isRecordSeeking_;
  std::optional<bool> isPauseBeforeSeek_;
  int64_t lastSeekTime_ = 0;

  // A direct seek makes every live seek still waiting in the throttle or the debouncer stale.
  std::uint64_t liveSeekGeneration_ = 0;
  // Completions of seeks that were coalesced into a later one; they run when that one settles.
  std::vector<std::function<void()>> liveCompletions_;
  std::vector<std::function<void()>> settleCompletions_;
  // A swipe began here and has not ended yet.
  bool swipeOpen_ = false;
};
