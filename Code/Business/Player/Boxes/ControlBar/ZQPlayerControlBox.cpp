// The facade's routing. No casting box answers in a window yet, so every call goes to the
// window's engine boxes; commands reach all of them, queries answer with the last one's value.
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"

namespace {

using Engines = std::vector<std::shared_ptr<ZQPlayerEngineBoxInterface>>;

// The window's engine boxes; none without a box manager or before anyone registered.
Engines enginesOf(const ZQPlayerBaseBox& box) {
  auto manager = box.boxManager();
  if (!manager) return {};
  auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(manager->id());
  return engines ? *engines : Engines{};
}

template <class T, class F>
T lastAnswer(const Engines& engines, T fallback, F&& ask) {
  T answer = fallback;
  for (const auto& engine : engines) answer = ask(*engine);
  return answer;
}

}  // namespace

void ZQPlayerControlBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) registerRole<ZQPlayerControlBoxInterface>();
}

bool ZQPlayerControlBox::isDMRActive() {
  // The casting part of the test needs a casting box with a selected renderer; a window has
  // none yet, and a window that is itself cast to keeps its commands local anyway.
  return false;
}

void ZQPlayerControlBox::play(const std::string& path, bool addToPlayList) {
  for (const auto& engine : enginesOf(*this)) engine->playPath(path, addToPlayList);
}

void ZQPlayerControlBox::replay(const std::string& path) {
  // Without a casting renderer the text opens in the window's engine boxes, as a play does.
  for (const auto& engine : enginesOf(*this)) engine->playPath(path, true);
}

QUrl ZQPlayerControlBox::currentURL() {
  return lastAnswer(enginesOf(*this), emptyURL(), [](ZQPlayerEngineBoxInterface& e) { return e.mediaURL(); });
}

void ZQPlayerControlBox::updateVolume(int32_t volume) {
  for (const auto& engine : enginesOf(*this)) {
    if (auto player = engine->player()) player->setVolume(volume);
  }
}

void ZQPlayerControlBox::stop(bool withFail) {
  for (const auto& engine : enginesOf(*this)) engine->stop(withFail);
}

void ZQPlayerControlBox::seek(int64_t ms, std::optional<bool> accurate) {
  for (const auto& engine : enginesOf(*this)) engine->seek(ms, accurate);
}

void ZQPlayerControlBox::pausePlay(bool pause) {
  auto manager = boxManager();
  if (!manager) return;
  for (const auto& engine : enginesOf(*this)) {
    // Only a change of state acts: pausing a paused engine sends nothing.
    if (engine->isPlaying() != pause) continue;
    if (auto player = engine->player()) player->pausePlay(pause);
    // Written even without an engine object, so that a later play starts in the asked state.
    engine->setIsPlaying(!pause);
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
        manager->id(), [&](ZQPlayerEngineBoxEvent& listener) { listener.onPlayerPauseChangedWithPause(pause); });
  }
}

int64_t ZQPlayerControlBox::videoTimeLength() {
  return lastAnswer<int64_t>(enginesOf(*this), 0, [](ZQPlayerEngineBoxInterface& e) -> int64_t {
    auto player = e.player();
    return player ? player->getVideoTimeLength() : 0;
  });
}

int64_t ZQPlayerControlBox::videoNowTime() {
  return lastAnswer<int64_t>(enginesOf(*this), 0, [](ZQPlayerEngineBoxInterface& e) { return e.playbackTime(); });
}

void ZQPlayerControlBox::setSeeking(bool seeking) {
  for (const auto& engine : enginesOf(*this)) engine->setIsSeeking(seeking);
}

bool ZQPlayerControlBox::isPlaying() {
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isPlaying(); });
}

bool ZQPlayerControlBox::isSeeking() {
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isSeeking(); });
}

bool ZQPlayerControlBox::isRunning() {
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isRunning(); });
}
