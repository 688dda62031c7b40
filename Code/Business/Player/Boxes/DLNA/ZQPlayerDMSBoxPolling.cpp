// The casting box's polling of the renderer: a status check until it plays, then one progress
// tick per 400 ms of media time, and the end or stop it finds. The renderer reports nothing by
// itself. Timers run on the box's serial queue; each arming and each cancel moves a generation
// counter on under one lock, and a tick acts and re-arms only while its generation is current, so
// a tick that was under way when the cast stopped or paused can never arm another.
#include <cinttypes>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DLNA/ZQPlayerDMSBox.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListPlayItemPicker.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerPlayListBoxInterface.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

using zq::platform::DispatchQueue;

namespace {

void logLine(const std::weak_ptr<ZQPlayerDMSBox>& weak, const std::string& line) {
  auto self = weak.lock();
  ZQLog::log(2, self ? self->TAG() : std::string("Unknown"), line);
}

void logStatus(const std::weak_ptr<ZQPlayerDMSBox>& weak, int32_t status) {
  static const char* lines[] = {"updateProgressTime status is none", "updateProgressTime status is playing",
                                "updateProgressTime status is pause", "updateProgressTime status is stop"};
  if (status >= -1 && status <= 2) logLine(weak, lines[status + 1]);
}

std::string number(const char* format, int64_t value) {
  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

}  // namespace

int64_t ZQPlayerDMSBox::progressDelay(int64_t positionMs) { return 400 - (positionMs % 400); }

ZQPlayerDMSBox::TickStep ZQPlayerDMSBox::progressStep(int32_t status, int64_t position, int64_t duration) {
  if (status == 2 || status == -1) {
    const bool isEnd = position != 0 && duration != 0 && duration - position < 1001;
    return isEnd ? TickStep::End : TickStep::Stop;
  }
  // A renderer that has not told its duration yet is not at its end.
  if (duration == 0) return TickStep::Continue;
  if (position < duration && duration - position >= 1001) return TickStep::Continue;
  return TickStep::End;
}

bool ZQPlayerDMSBox::hasTimer() const {
  std::lock_guard lock(timerMutex_);
  return timerArmed_;
}

void ZQPlayerDMSBox::cancelTimer() {
  std::lock_guard lock(timerMutex_);
  ++timerGeneration_;
  timerArmed_ = false;
}

bool ZQPlayerDMSBox::arm(uint64_t expected, int64_t delayMs, bool status) {
  uint64_t generation = 0;
  {
    std::lock_guard lock(timerMutex_);
    if (timerGeneration_ != expected) return false;
    generation = ++timerGeneration_;
    timerArmed_ = true;
  }
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  timerQueue_->asyncAfter(std::chrono::milliseconds(std::max<int64_t>(delayMs, 0)), [weak, generation, status] {
    auto self = weak.lock();
    if (!self) {
      if (status) logLine(weak, "start or update progress = 0");
      return;
    }
    {
      std::lock_guard lock(self->timerMutex_);
      if (self->timerGeneration_ != generation) return;
      self->timerArmed_ = false;
    }
    if (status) {
      self->updateProgress(generation);
    } else {
      self->updateProgressTime(generation);
    }
  });
  return true;
}

void ZQPlayerDMSBox::startStatusTimer(int64_t afterMs) {
  uint64_t current = 0;
  {
    std::lock_guard lock(timerMutex_);
    current = timerGeneration_;
  }
  arm(current, afterMs, true);
}

void ZQPlayerDMSBox::startProgressTimer() {
  uint64_t current = 0;
  {
    std::lock_guard lock(timerMutex_);
    current = timerGeneration_;
  }
  auto player = this->player();
  arm(current, player ? progressDelay(player->getVideoNowTime()) : 400, false);
}

void ZQPlayerDMSBox::updateProgress(uint64_t generation) {
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  auto player = this->player();
  const int32_t status = player ? player->playStatus() : -1;
  logStatus(weak, status);
  const int64_t position = player ? player->getVideoNowTime() : 0;
  logLine(weak, number("start or update progress = %" PRId64, position));
  if ((status == 0 || status == 1) && position > 0) {
    DispatchQueue::main()->async([weak] {
      auto self = weak.lock();
      if (!self) return;
      for (const auto& listener : self->allOf<ZQPlayerEngineBoxEvent>()) {
        self->onConnect(true, self->connectName_);
        logLine(weak, "onPlayerPrepared");
        listener->onPlayerPrepared();
      }
    });
    arm(generation, progressDelay(position), false);
  } else {
    arm(generation, 500, true);
  }
}

void ZQPlayerDMSBox::updateProgressTime(uint64_t generation) {
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  auto player = this->player();
  const int64_t duration = player ? player->getVideoTimeLength() : 0;
  const int64_t position = player ? player->getVideoNowTime() : 0;
  const int32_t status = player ? player->playStatus() : -1;
  DispatchQueue::main()->async([weak, position] {
    if (auto self = weak.lock()) {
      self->eachOf<ZQPlayerEngineBoxEvent>([position](ZQPlayerEngineBoxEvent& l) { l.onPlayerProgressChangedWithTime(position); });
    }
  });
  logStatus(weak, status);
  logLine(weak, number("DMSBox time currentTime=%" PRId64, position));
  logLine(weak, number("DMSBox time duration=%" PRId64, duration));
  switch (progressStep(status, position, duration)) {
    case TickStep::Continue:
      arm(generation, progressDelay(position), false);
      break;
    case TickStep::Stop:
    case TickStep::End: {
      // Only the tick of the current generation ends the cast.
      {
        std::lock_guard lock(timerMutex_);
        if (timerGeneration_ != generation) return;
      }
      onStopProgressTime(progressStep(status, position, duration) == TickStep::End);
      break;
    }
  }
}

void ZQPlayerDMSBox::onStopProgressTime(bool isEnd) {
  cancelTimer();
  std::weak_ptr<ZQPlayerDMSBox> weak = std::static_pointer_cast<ZQPlayerDMSBox>(shared_from_this());
  DispatchQueue::main()->async([weak, isEnd] {
    auto self = weak.lock();
    if (!self) return;
    if (isEnd) self->eachOf<ZQPlayerEngineBoxEvent>([](ZQPlayerEngineBoxEvent& l) { l.onPlayerWillEnd(); });
    bool hasNext = false;
    if (auto playlist = self->firstOf<ZQPlayerPlayListBoxInterface>()) {
      if (auto picker = playlist->makePicker()) hasNext = picker->nextItem(true) != nullptr;
    }
    logLine(weak, std::string("onStopProgressTime hasNext=") + (hasNext ? "true" : "false"));
    logLine(weak, std::string("onStopProgressTime isEnd=") + (isEnd ? "true" : "false"));
    for (const auto& facade : self->allOf<ZQPlayerControlBoxInterface>()) {
      if (facade->isDMRActive()) {
        for (const auto& dms : self->allOf<ZQPlayerDMSInterface>()) dms->stop(false);
      } else {
        for (const auto& engine : self->allOf<ZQPlayerEngineBoxInterface>()) engine->stop(false);
      }
    }
    if (isEnd) {
      DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(500), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->playingPath_.reset();
        self->eachOf<ZQPlayerEngineBoxEvent>([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidEnd(); });
      });
    }
  });
}
