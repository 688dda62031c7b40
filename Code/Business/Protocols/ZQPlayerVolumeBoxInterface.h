#pragma once
// The volume box of one player window, under "ZQPlayerVolumeBoxInterface/<window id>": a volume
// of 0 to 200 and a separate mute switch, kept across launches. Playback hears the value while
// the switch is on, else 0.
#include <cstdint>

class ZQPlayerControlView;

class ZQPlayerVolumeBoxInterface {
 public:
  static constexpr const char* key = "ZQPlayerVolumeBoxInterface";
  virtual ~ZQPlayerVolumeBoxInterface() = default;

  // 100 is normal; a stored value outside 0...200 is kept until the next change.
  virtual int32_t value() const = 0;
  // false: muted.
  virtual bool isOn() const = 0;
  // What playback is to hear now: the value within 0...200 while on, else 0.
  virtual int32_t effectiveVolume() const = 0;

  // Each stores the new state and hands the volume to the window's facades.
  virtual void setOn(bool on) = 0;
  virtual void setValue(int32_t value) = 0;

  // Shows this box's state on a control bar: the bar's value, the button's on/off state, and
  // with showText the number for a moment.
  virtual void refreshControlView(ZQPlayerControlView* view, bool showText) = 0;

  // A seek starts: the sound goes off, and the state before the first of several seeks is kept.
  virtual void muteForSeeking() = 0;
  // A seek has settled: the kept state comes back shortly after the last such call.
  virtual void recoverAfterSeeking() = 0;
};
