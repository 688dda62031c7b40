#pragma once
// The seek pipeline of one player window, under "ZQPlayerProgressBoxInterface/<window id>".
// Every seek of the window passes here: it is announced to the progress listeners, marks the
// window's facades as seeking until it has settled, and runs its completion afterwards.
#include <cstdint>
#include <functional>
#include <optional>

class ZQPlayerProgressBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerProgressBoxInterface";
  virtual ~ZQPlayerProgressBoxInterface() = default;

  // The position seeks start from (ms): the last progress report or the last target sought.
  virtual int64_t toPlaybackTime() const = 0;
  // A final seek; it replaces any live seek still waiting. accurate none lets the engine box
  // take the seek preference. The completion runs on the main queue once the seek has settled.
  virtual void seek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) = 0;
  // A live seek while the slider is dragged, coalesced with the ones before it (at most one
  // every 100 ms; for a torrent only once the requests rest for 100 ms).
  virtual void performSeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) = 0;
  // One arrow-key step ("seekDurationKey" seconds) forward; false when no seek was started
  // (no facade, or less than a second left), and then the completion does not run.
  virtual bool seekForward(std::function<void()> completion) = 0;
  // One arrow-key step back, never before 0; always starts a seek.
  virtual bool seekBackward(std::function<void()> completion) = 0;
};
