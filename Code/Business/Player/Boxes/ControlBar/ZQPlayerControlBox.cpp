// The facade's routing: while a renderer is chosen every call goes to the window's casting box and
// its DLNA player, otherwise to the window's engine boxes; commands reach all of them, queries
// answer with the last one's value.
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerDMSInterface.h"
#include "Corvex/AppleDLNAPlayer.h"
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

using Casters = std::vector<std::shared_ptr<ZQPlayerDMSInterface>>;

Casters castersOf(const ZQPlayerBaseBox& box) {
  auto manager = box.boxManager();
  if (!manager) return {};
  auto casters = ZQDelegateManager::delegates<ZQPlayerDMSInterface>(manager->id());
  return casters ? *casters : Casters{};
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
  // A chosen renderer, unless the window itself is being cast to: then it plays locally.
  bool chosen = false;
  for (const auto& caster : castersOf(*this)) {
    auto player = caster->player();
    auto uuid = player ? player->actDMRUUID() : std::nullopt;
    chosen = uuid && !uuid->empty();
  }
  if (!chosen) return false;
  const auto type = lastAnswer<std::optional<ZQMediaType>>(
      enginesOf(*this), std::nullopt, [](ZQPlayerEngineBoxInterface& e) { return e.mediaType(); });
  return type != ZQMediaType::DLNA;
}

void ZQPlayerControlBox::play(const std::string& path, bool addToPlayList) {
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) caster->play(path);
    return;
  }
  for (const auto& engine : enginesOf(*this)) engine->playPath(path, addToPlayList);
}

void ZQPlayerControlBox::replay(const std::string& path) {
  // A medium cast to this window plays here even while the window has a renderer chosen.
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) caster->play(path);
    return;
  }
  for (const auto& engine : enginesOf(*this)) engine->playPath(path, true);
}

QUrl ZQPlayerControlBox::currentURL() {
  if (isDMRActive()) {
    std::optional<QUrl> cast;
    for (const auto& caster : castersOf(*this)) cast = caster->castingURL();
    if (cast) return *cast;
  }
  return lastAnswer(enginesOf(*this), emptyURL(), [](ZQPlayerEngineBoxInterface& e) { return e.mediaURL(); });
}

void ZQPlayerControlBox::updateVolume(int32_t volume) {
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) {
      if (auto player = caster->player()) player->setVolume(volume);
    }
    return;
  }
  for (const auto& engine : enginesOf(*this)) {
    if (auto player = engine->player()) player->setVolume(volume);
  }
}

void ZQPlayerControlBox::stop(bool withFail) {
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) caster->stop(withFail);
    return;
  }
  for (const auto& engine : enginesOf(*this)) engine->stop(withFail);
}

void ZQPlayerControlBox::seek(int64_t ms, std::optional<bool> accurate) {
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) {
      if (auto player = caster->player()) player->seek(ms);
    }
    return;
  }
  for (const auto& engine : enginesOf(*this)) engine->seek(ms, accurate);
}

void ZQPlayerControlBox::pausePlay(bool pause) {
  auto manager = boxManager();
  if (!manager) return;
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) caster->pause(pause);
    return;
  }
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

namespace {
// The chosen renderer's player, answering the queries while casting.
std::shared_ptr<Corvex::AppleDLNAPlayer> castPlayer(const Casters& casters) {
  std::shared_ptr<Corvex::AppleDLNAPlayer> player;
  for (const auto& caster : casters) player = caster->player();
  return player;
}
}  // namespace

int64_t ZQPlayerControlBox::videoTimeLength() {
  if (isDMRActive()) {
    auto player = castPlayer(castersOf(*this));
    return player ? player->getVideoTimeLength() : 0;
  }
  return lastAnswer<int64_t>(enginesOf(*this), 0, [](ZQPlayerEngineBoxInterface& e) -> int64_t {
    auto player = e.player();
    return player ? player->getVideoTimeLength() : 0;
  });
}

int64_t ZQPlayerControlBox::videoNowTime() {
  if (isDMRActive()) {
    auto player = castPlayer(castersOf(*this));
    return player ? player->getVideoNowTime() : 0;
  }
  return lastAnswer<int64_t>(enginesOf(*this), 0, [](ZQPlayerEngineBoxInterface& e) { return e.playbackTime(); });
}

void ZQPlayerControlBox::setSeeking(bool seeking) {
  if (isDMRActive()) {
    for (const auto& caster : castersOf(*this)) caster->setSeeking(seeking);
    return;
  }
  for (const auto& engine : enginesOf(*this)) engine->setIsSeeking(seeking);
}

bool ZQPlayerControlBox::isPlaying() {
  if (isDMRActive()) {
    // Playing unless the renderer says paused or stopped.
    auto player = castPlayer(castersOf(*this));
    const int32_t status = player ? player->playStatus() : -1;
    return status != 1 && status != 2;
  }
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isPlaying(); });
}

bool ZQPlayerControlBox::isSeeking() {
  if (isDMRActive()) {
    bool seeking = false;
    for (const auto& caster : castersOf(*this)) seeking = caster->seeking();
    return seeking;
  }
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isSeeking(); });
}

bool ZQPlayerControlBox::isRunning() {
  if (isDMRActive()) {
    bool running = false;
    for (const auto& caster : castersOf(*this)) running = caster->running();
    return running;
  }
  return lastAnswer(enginesOf(*this), false, [](ZQPlayerEngineBoxInterface& e) { return e.isRunning(); });
}
