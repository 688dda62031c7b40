// The volume box: the stored volume and mute switch, the keys, wheel and swipes that change
// them, the hand-over to playback and the control bar, and the silence during seeks.
#include "Business/Player/Boxes/Volume/ZQPlayerVolumeBox.h"

#include "Foundation/UIKit/Input/ZQInputOwnership.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlView.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerSpeedBoxInterface.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

const ZQPlayerHardwareEvent::KeyCodes kUpArrow{126};
const ZQPlayerHardwareEvent::KeyCodes kDownArrow{125};
const ZQPlayerHardwareEvent::KeyCodes kCommandSlash{55, 44};

constexpr int64_t kRecoverInterval = 200;
// Qt counts a wheel notch as 120 eighths of a degree; one notch is one line.
constexpr double kAngleUnitsPerLine = 120.0;
// Trackpad movement without pixel deltas comes in eighths of a degree, about eight to a point.
constexpr double kAngleUnitsPerPoint = 8.0;

// The wheel's movement in lines, positive when turned away from the user.
double wheelDeltaY(const QWheelEvent& event) { return event.angleDelta().y() / kAngleUnitsPerLine; }

// The fingers' vertical movement in points, positive when they move down the trackpad.
double scrollingDeltaY(const QWheelEvent& event) {
  if (!event.pixelDelta().isNull()) return event.pixelDelta().y();
  return event.angleDelta().y() / kAngleUnitsPerPoint;
}

}  // namespace

ZQPlayerVolumeBox::ZQPlayerVolumeBox()
    : volumeRecoverDebouncer_("Debouncer", kRecoverInterval, zq::platform::DispatchQueue::main()) {}

void ZQPlayerVolumeBox::init(const ZQPlayerBoxParameters& parameters) {
  value_ = kDefaultValue;
  isOn_ = true;
  volumeIsOnRecord_.reset();
  wheelRemainder_ = 0;
  swipeRemainder_ = 0;
  ZQPlayerBaseBox::init(parameters);
  registerRole<ZQPlayerVolumeBoxInterface>();
  registerRole<ZQPlayerHardwareEvent>();
  loadCachedVolume();
}

void ZQPlayerVolumeBox::loadCachedVolume() {
  const std::optional<int32_t> stored = ZQUserDefaults::decodable<int32_t>(kValueCacheKey);
  if (!stored) {
    // First launch (or unreadable data): the mute switch is not read and stays on.
    value_ = kDefaultValue;
    ZQUserDefaults::setObject<int32_t>(kDefaultValue, kValueCacheKey);
    return;
  }
  // Kept as stored; the next change brings it into range.
  value_ = *stored;
  if (const std::optional<bool> on = ZQUserDefaults::decodable<bool>(kIsOnCacheKey)) {
    isOn_ = *on;
  } else {
    ZQUserDefaults::setObject<bool>(true, kIsOnCacheKey);
  }
  // Playback gets the volume when a medium is prepared, from the control bar.
}

int32_t ZQPlayerVolumeBox::effectiveVolume() const { return isOn_ ? std::clamp(value_, 0, kMaxValue) : 0; }

void ZQPlayerVolumeBox::applyToPlayback() {
  auto manager = boxManager();
  if (!manager) return;
  const int32_t volume = effectiveVolume();
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      manager->id(), [volume](ZQPlayerControlBoxInterface& facade) { facade.updateVolume(volume); });
}

void ZQPlayerVolumeBox::setOn(bool on) {
  isOn_ = on;
  ZQUserDefaults::setObject<bool>(on, kIsOnCacheKey);
  applyToPlayback();
}

void ZQPlayerVolumeBox::setValue(int32_t value) {
  value_ = std::clamp(value, 0, kMaxValue);
  ZQUserDefaults::setObject<int32_t>(value_, kValueCacheKey);
  // Muted stays muted: a new value is heard once the switch is on.
  applyToPlayback();
}

void ZQPlayerVolumeBox::refreshControlView(ZQPlayerControlView* view, bool showText) {
  if (!view) return;
  const int32_t shown = isOn_ ? value_ : 0;
  // The bar stops at its maximum; the number shows the rest.
  if (view->volumeBar) view->volumeBar->setValue(shown);
  if (showText) view->volumeDidChange(QString::number(shown));
  if (view->volumeBtn) view->volumeBtn->setState(isOn_ ? ZQButton::kStateOn : ZQButton::kStateOff);
}

void ZQPlayerVolumeBox::refreshControlBars(bool showText) {
  auto manager = boxManager();
  if (!manager) return;
  auto bars = ZQDelegateManager::delegates<ZQPlayerControlViewBoxInterface>(manager->id());
  if (!bars) return;
  for (const auto& bar : *bars) {
    ZQPlayerControlView* view = bar->controlView();
    if (!view) continue;
    auto viewManager = view->boxManager.lock();
    if (!viewManager) continue;
    ZQDelegateManager::notify<ZQPlayerVolumeBoxInterface>(
        viewManager->id(), [&](ZQPlayerVolumeBoxInterface& volume) { volume.refreshControlView(view, showText); });
  }
}

void ZQPlayerVolumeBox::wakeControls() {
  // The hidden controls show for a moment when the preference asks for it.
  if (ZQPreference::defaults().integerForKey("volumeHideControlsKey") != 1) return;
  for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->temporaryWakeUp();
}

void ZQPlayerVolumeBox::stepBy(int64_t step) {
  const int64_t n = static_cast<int64_t>(isOn_ ? value_ : 0) + step;
  setOn(n > 0);
  setValue(static_cast<int32_t>(std::clamp<int64_t>(n, 0, kMaxValue)));
  refreshControlBars(true);
  wakeControls();
}

int64_t ZQPlayerVolumeBox::takeWholeUnits(double delta, double& remainder) {
  if (!std::isfinite(delta)) return 0;
  // A turn the other way starts afresh.
  if ((delta > 0 && remainder < 0) || (delta < 0 && remainder > 0)) remainder = 0;
  const double total = remainder + delta;
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
  const double whole = std::clamp(std::trunc(total), -kLimit, kLimit);
  remainder = std::clamp(total - whole, -1.0, 1.0);
  return static_cast<int64_t>(whole);
}

bool ZQPlayerVolumeBox::speedPopoverShown() const {
  auto manager = boxManager();
  if (!manager) return false;
  auto speed = ZQDelegateManager::first<ZQPlayerSpeedBoxInterface>(manager->id());
  return speed && speed->isPopoverShown();
}

bool ZQPlayerVolumeBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes == kUpArrow) {
    stepBy(kKeyStep);
  } else if (keyCodes == kDownArrow) {
    stepBy(-kKeyStep);
  } else if (keyCodes == kCommandSlash) {
    setOn(!isOn_);
    refreshControlBars(true);
    wakeControls();
  } else {
    return false;
  }
  return true;
}

void ZQPlayerVolumeBox::scrollWheelWith(QWheelEvent& event) {
  if (speedPopoverShown()) return;  // the wheel is the speed box's then
  // Over the side panel the wheel scrolls the panel.
  if (ZQInputOwnership::isClaimedAt(event.globalPosition().toPoint())) return;
  stepBy(takeWholeUnits(wheelDeltaY(event), wheelRemainder_));
}

void ZQPlayerVolumeBox::fingerMoveWith(QWheelEvent& event, long direction) {
  if (direction != static_cast<long>(BeginDirection::vertical) || speedPopoverShown()) return;
  if (event.phase() == Qt::ScrollBegin) swipeRemainder_ = 0;
  // Fingers moving down lower the volume, the opposite of a wheel turn of the same sign.
  stepBy(takeWholeUnits(-scrollingDeltaY(event), swipeRemainder_));
}

void ZQPlayerVolumeBox::muteForSeeking() {
  if (!volumeIsOnRecord_) volumeIsOnRecord_ = isOn_;
  // A seek that starts again before the sound came back stays silent.
  volumeRecoverDebouncer_.call([] {});
  // Not stored: a window closed during the seek must not leave the next one muted.
  isOn_ = false;
  applyToPlayback();
}

void ZQPlayerVolumeBox::recoverAfterSeeking() {
  if (!volumeIsOnRecord_) return;
  std::weak_ptr<ZQPlayerVolumeBox> weak = std::static_pointer_cast<ZQPlayerVolumeBox>(shared_from_this());
  volumeRecoverDebouncer_.call([weak] {
    if (auto self = weak.lock()) self->restoreRecordedMute();
  });
}

void ZQPlayerVolumeBox::restoreRecordedMute() {
  if (!volumeIsOnRecord_) return;
  const bool on = *volumeIsOnRecord_;
  volumeIsOnRecord_.reset();
  setOn(on);
  // A volume key pressed during the seek may have shown another state on the bar.
  refreshControlBars(false);
}
