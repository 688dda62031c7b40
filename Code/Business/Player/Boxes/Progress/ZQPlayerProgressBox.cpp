// The seek pipeline (coalescing, announcement, seeking marks, paused-picture refresh, settling),
// the arrow keys and the horizontal swipes.
#include "Business/Player/Boxes/Progress/ZQPlayerProgressBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QWheelEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/Store/ZQPreferenceLimits.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxEvent.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

using Main = zq::platform::DispatchQueue;

// The refresh resumes a paused medium this long so that the picture at the new position is drawn.
constexpr std::chrono::milliseconds kRedrawSpan{25};
// Just after the seek-status debouncer has cleared the marks.
constexpr std::chrono::milliseconds kSettleDelay{26};
constexpr int64_t kCoalesceInterval = 100;
constexpr int64_t kSettleInterval = 25;
// Swipes on media up to this length move by a fixed amount per unit instead of a share.
constexpr int64_t kShortMedium = 60000;

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingSub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Drops the fraction; out-of-range values stop at the ends of the range, NaN counts as 0.
int64_t truncatedToInt64(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;
  return static_cast<int64_t>(std::clamp(std::trunc(value), -kLimit, kLimit));
}

// The horizontal movement of a trackpad event in points; events without pixel deltas carry
// eighths of a degree, about eight to a point.
double scrollingDeltaX(const QWheelEvent& event) {
  if (!event.pixelDelta().isNull()) return event.pixelDelta().x();
  return event.angleDelta().x() / 8.0;
}

// One block that runs every given one in order; none when there is nothing to run.
std::function<void()> joined(std::vector<std::function<void()>> blocks) {
  std::erase_if(blocks, [](const auto& block) { return !block; });
  if (blocks.empty()) return nullptr;
  if (blocks.size() == 1) return std::move(blocks.front());
  return [blocks = std::move(blocks)] {
    for (const auto& block : blocks) block();
  };
}

template <class T>
std::vector<T> taken(std::vector<T>& list) {
  std::vector<T> out;
  out.swap(list);
  return out;
}

}  // namespace

ZQPlayerProgressBox::ZQPlayerProgressBox(Throttle::Clock clock)
    : seekStatusDebouncer_("Debouncer", kSettleInterval, Main::main()),
      screenRefreshDebouncer_("Debouncer", kSettleInterval, Main::main()),
      progressThrottle_("Throttle", kCoalesceInterval, Main::main(), std::move(clock)),
      progressDebouncer_("Debouncer", kCoalesceInterval, Main::main()) {}

void ZQPlayerProgressBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerProgressBoxInterface>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
}

std::weak_ptr<ZQPlayerProgressBox> ZQPlayerProgressBox::weakSelf() {
  return std::static_pointer_cast<ZQPlayerProgressBox>(shared_from_this());
}

// --- Seek pipeline ---

void ZQPlayerProgressBox::seek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) {
  if (!boxManager()) return;
  // No live seek still waiting may land after this one; their completions ride along with it.
  ++liveSeekGeneration_;
  auto completions = taken(liveCompletions_);
  completions.push_back(std::move(completion));
  applySeek(ms, accurate, joined(std::move(completions)));
}

void ZQPlayerProgressBox::performSeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) {
  if (!boxManager()) return;
  if (completion) liveCompletions_.push_back(std::move(completion));
  const std::uint64_t generation = ++liveSeekGeneration_;
  auto run = [weak = weakSelf(), generation, ms, accurate] {
    auto self = weak.lock();
    if (!self || self->liveSeekGeneration_ != generation) return;
    self->seek(ms, accurate, nullptr);
  };
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  // A torrent seek is expensive: it waits until the requests rest.
  if (engine && engine->mediaType() == ZQMediaType::Torrent) {
    progressDebouncer_.call(std::move(run));
  } else {
    progressThrottle_.call(std::move(run));
  }
}

void ZQPlayerProgressBox::announce(int64_t ms) {
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerProgressBoxEvent>(manager->id(),
                                                      [ms](ZQPlayerProgressBoxEvent& l) { l.onPlayerWillSeek(ms); });
}

void ZQPlayerProgressBox::applySeek(int64_t ms, std::optional<bool> accurate, std::function<void()> completion) {
  toPlaybackTime_ = ms;
  announce(toPlaybackTime_);
  auto facades = allOf<ZQPlayerControlBoxInterface>();
  if (facades.empty()) return;
  const int64_t duration = facades.front()->videoTimeLength();
  // Never into the last second, and never before the start (a medium without a duration
  // reports 0, which would make every target negative).
  const int64_t value = std::max<int64_t>(0, std::min(ms, saturatingSub(duration, kEndMargin)));
  for (const auto& facade : facades) facade->setSeeking(true);
  isRecordSeeking_ = true;
  for (const auto& facade : facades) facade->seek(value, accurate);

  if (completion) settleCompletions_.push_back(std::move(completion));
  screenRefreshDebouncer_.call([weak = weakSelf()] {
    auto self = weak.lock();
    if (!self) return;
    auto done = joined(taken(self->settleCompletions_));
    self->refreshPausedFrame([weak, done = std::move(done)] {
      if (auto self = weak.lock()) self->runAfterSeekSettles(done);
    });
  });
}

void ZQPlayerProgressBox::refreshPausedFrame(std::function<void()> step) {
  std::vector<std::shared_ptr<ZQPlayerControlBoxInterface>> paused;
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) {
    if (!facade->isSeeking() && !facade->isPlaying()) paused.push_back(facade);
  }
  if (paused.empty()) {
    if (step) step();
    return;
  }
  for (const auto& facade : paused) facade->pausePlay(false);
  Main::main()->asyncAfter(kRedrawSpan, [weak = weakSelf(), step = std::move(step)]() mutable {
    if (auto self = weak.lock()) self->pauseThenRun(std::move(step));
  });
}

void ZQPlayerProgressBox::pauseThenRun(std::function<void()> step) {
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) facade->pausePlay(true);
  Main::main()->asyncAfter(kRedrawSpan, [step = std::move(step)] {
    if (step) step();
  });
}

void ZQPlayerProgressBox::runAfterSeekSettles(std::function<void()> completion) {
  seekStatusDebouncer_.call([weak = weakSelf()] {
    if (auto self = weak.lock()) self->clearSeekingIfRecorded();
  });
  if (completion) Main::main()->asyncAfter(kSettleDelay, std::move(completion));
}

void ZQPlayerProgressBox::clearSeekingIfRecorded() {
  if (!isRecordSeeking_) return;
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) facade->setSeeking(false);
  isRecordSeeking_.reset();
}

void ZQPlayerProgressBox::onPlayerSeekFailedAtTime(int64_t ms) {
  // The engine stays where it was: the next step of an arrow key starts from there.
  clearSeekingIfRecorded();
  toPlaybackTime_ = ms;
}

void ZQPlayerProgressBox::onPlayerProgressChangedWithTime(int64_t ms) {
  // While a seek settles the report may still be from before it, and a torrent swipe moves
  // only this position until it ends: neither may be pulled back.
  if (isRecordSeeking_ || swipeOpen_) return;
  toPlaybackTime_ = ms;
}

// --- Arrow keys ---

bool ZQPlayerProgressBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes == KeyCodes{kLeftArrowKeyCode}) return handleArrowKey(true);
  if (keyCodes == KeyCodes{kRightArrowKeyCode}) return handleArrowKey(false);
  return false;
}

bool ZQPlayerProgressBox::handleArrowKey(bool backward) {
  if (!boxManager()) return false;
  auto facade = firstOf<ZQPlayerControlBoxInterface>();
  if (!facade || !facade->isRunning()) return false;
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  if (engine && engine->mediaType() == ZQMediaType::Live) return false;

  muteForSeek();
  auto restore = [weak = weakSelf()] {
    if (auto self = weak.lock()) self->scheduleMuteRestore();
  };
  auto progress = firstOf<ZQPlayerProgressBoxInterface>();
  ZQPlayerProgressBoxInterface& seeker = progress ? *progress : *this;
  if (backward) {
    seeker.seekBackward(restore);
    return true;
  }
  if (seeker.seekForward(restore)) return true;
  scheduleMuteRestore();
  return false;
}

int64_t ZQPlayerProgressBox::seekStep() const {
  // The preference is in seconds; a negative or absurd stored value cannot turn a step around
  // or overflow it.
  const int64_t seconds = std::max<int64_t>(0, ZQPreferenceLimits::integerForKey(kSeekDurationKey, ZQPreference::defaults()));
  int64_t step = 0;
  if (__builtin_mul_overflow(seconds, int64_t{1000}, &step)) return std::numeric_limits<int64_t>::max();
  return step;
}

bool ZQPlayerProgressBox::seekForward(std::function<void()> completion) {
  auto facade = firstOf<ZQPlayerControlBoxInterface>();
  if (!facade) return false;
  const int64_t duration = facade->videoTimeLength();
  if (saturatingSub(duration, toPlaybackTime_) < kEndMargin) return false;
  int64_t target = saturatingAdd(toPlaybackTime_, seekStep());
  if (saturatingSub(duration, target) < kEndMargin) target = duration - kEndMargin;
  performSeek(target, true, std::move(completion));
  wakeControlsAfterSeek();
  return true;
}

bool ZQPlayerProgressBox::seekBackward(std::function<void()> completion) {
  const int64_t target = std::max<int64_t>(0, saturatingSub(toPlaybackTime_, seekStep()));
  performSeek(target, true, std::move(completion));
  wakeControlsAfterSeek();
  return true;
}

void ZQPlayerProgressBox::wakeControlsAfterSeek() {
  // The hidden controls show for a moment when the preference asks for it.
  if (ZQPreference::defaults().integerForKey("seekHideControlsKey") != 1) return;
  for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->temporaryWakeUp();
}

void ZQPlayerProgressBox::muteForSeek() {
  for (const auto& volume : allOf<ZQPlayerVolumeBoxInterface>()) volume->muteForSeeking();
}

void ZQPlayerProgressBox::scheduleMuteRestore() {
  for (const auto& volume : allOf<ZQPlayerVolumeBoxInterface>()) volume->recoverAfterSeeking();
}

// --- Swipes ---

void ZQPlayerProgressBox::fingerMoveWith(QWheelEvent& event, long direction) {
  if (direction != static_cast<long>(BeginDirection::horizontal)) return;
  handleSwipe(event);
}

void ZQPlayerProgressBox::handleSwipe(QWheelEvent& event) {
  if (!boxManager()) return;
  const Qt::ScrollPhase phase = event.phase();
  auto engines = allOf<ZQPlayerEngineBoxInterface>();
  if (engines.empty() || !engines.front()->isRunning()) {
    // The medium went away during the gesture: its end still gives the sound back.
    if (phase == Qt::ScrollEnd && swipeOpen_) {
      swipeOpen_ = false;
      for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->setTempDisabled(false, this);
      restoreAfterSwipe(false);
    }
    return;
  }
  const bool isTorrent = engines.front()->mediaType() == ZQMediaType::Torrent;

  if (phase == Qt::ScrollBegin) {
    swipeOpen_ = true;
    // The controls stay as they are for the gesture.
    for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->setTempDisabled(true, this);
    if (engines.front()->isPlaying()) {
      for (const auto& engine : engines) {
        if (engine->isPlaying()) engine->pause(true);
      }
      isPauseBeforeSeek_ = false;
    }
    muteForSeek();
    return;
  }

  const double delta = scrollingDeltaX(event) / 10.0;
  if (phase == Qt::ScrollEnd) {
    swipeOpen_ = false;
    for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) {
      wakeUp->setTempDisabled(false, this);
      wakeUp->temporaryWakeUp();
    }
    const int64_t target = swipeTarget(delta);
    if (target < 0) {
      restoreAfterSwipe(true);
      return;
    }
    // The seeks during the gesture were inexact; this one lands where the gesture ended.
    seek(target, std::nullopt, [weak = weakSelf()] {
      if (auto self = weak.lock()) self->finishSeek();
    });
    return;
  }

  const int64_t target = swipeTarget(delta);
  if (target < 0) return;
  if (isTorrent) {
    toPlaybackTime_ = target;
    announce(target);
    return;
  }
  seek(target, false, nullptr);
}

int64_t ZQPlayerProgressBox::swipeTarget(double delta) {
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  auto player = engine ? engine->player() : nullptr;
  const int64_t duration = player ? player->getVideoTimeLength() : 0;
  int64_t step = 0;
  if (duration > kShortMedium) {
    // One unit moves a six-hundredth of the medium, and any movement at least a second.
    step = truncatedToInt64(static_cast<double>(duration / 600) * delta);
    if (step >= 1 && step <= 999) step = 1000;
    if (step >= -1000 && step <= -1) step = -1000;
  } else {
    step = truncatedToInt64(std::trunc(delta) * 50.0);
  }
  const int64_t target = saturatingAdd(toPlaybackTime_, step);
  if (step > 0 && saturatingSub(duration, target) < kEndMargin) return -1;
  if (step < 0 && target < 0) return -1;
  lastSeekTime_ = target;
  return target;
}

void ZQPlayerProgressBox::finishSeek() {
  // A gesture begun since keeps the pause and the silence; its own end gives them back.
  if (swipeOpen_) return;
  restoreAfterSwipe(true);
}

void ZQPlayerProgressBox::restoreAfterSwipe(bool engineStillRuns) {
  if (isPauseBeforeSeek_) {
    const bool pause = *isPauseBeforeSeek_;
    if (engineStillRuns) {
      for (const auto& engine : allOf<ZQPlayerEngineBoxInterface>()) engine->pause(pause);
    }
    isPauseBeforeSeek_.reset();
  }
  scheduleMuteRestore();
}
