#pragma once
// The volume of one player window: a value of 0 to 200 and a mute switch, both kept in the user
// defaults. The volume keys, the wheel and vertical swipes change them; every change reaches
// playback through the window's facades and shows on the control bar. Seeks silence it for a
// while and put the mute state back afterwards.
#include <cstdint>
#include <optional>

#include "Business/Player/Boxes/Base/ZQPlayerBaseBox.h"
#include "Business/Protocols/ZQPlayerHardwareEvent.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Foundation/Util/Timing/Debouncer.h"

class ZQPlayerVolumeBox : public ZQPlayerBaseBox,
                          public ZQPlayerVolumeBoxInterface,
                          public ZQPlayerHardwareEvent {
 public:
  static constexpr const char* kValueCacheKey = "kPlayerVolumeValueCacheKey";
  static constexpr const char* kIsOnCacheKey = "kPlayerVolumeIsOnCacheKey";
  static constexpr int32_t kDefaultValue = 100;
  static constexpr int32_t kMaxValue = 200;
  // What the Up and Down arrows add or take away.
  static constexpr int32_t kKeyStep = 5;

  ZQPlayerVolumeBox();
  std::string className() const override { return "ZQPlayerVolumeBox"; }
  void init(const ZQPlayerBoxParameters& parameters) override;

  // ZQPlayerVolumeBoxInterface
  int32_t value() const override { return value_; }
  bool isOn() const override { return isOn_; }
  int32_t effectiveVolume() const override;
  void setOn(bool on) override;
  void setValue(int32_t value) override;
  void refreshControlView(ZQPlayerControlView* view, bool showText) override;
  void muteForSeeking() override;
  void recoverAfterSeeking() override;

  // The mute state a seek put aside, none while no seek silences the box.
  std::optional<bool> volumeIsOnRecord() const { return volumeIsOnRecord_; }
  // Puts the recorded mute state back now and forgets it; nothing without a record.
  void restoreRecordedMute();

  // ZQPlayerHardwareEvent
  bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) override;
  void scrollWheelWith(QWheelEvent& event) override;
  void fingerMoveWith(QWheelEvent& event, long direction) override;

 private:
  void loadCachedVolume();
  void applyToPlayback();
  // The volume moves by a step from what is heard now; at 0 or below it ends muted at 0.
  void stepBy(int64_t step);
  // Every control bar of the window shows this window's volume boxes again.
  void refreshControlBars(bool showText);
  void wakeControls();
  // While the window's speed popover is open the wheel and vertical swipes change the speed.
  bool speedPopoverShown() const;
  // Whole units of a movement, carrying the fraction to the next event of the same direction.
  static int64_t takeWholeUnits(double delta, double& remainder);

  int32_t value_ = kDefaultValue;
  bool isOn_ = true;
  std::optional<bool> volumeIsOnRecord_;
  Debouncer volumeRecoverDebouncer_;
  double wheelRemainder_ = 0;
  double swipeRemainder_ = 0;
};
