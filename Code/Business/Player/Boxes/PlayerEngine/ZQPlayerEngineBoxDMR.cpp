// The engine box's renderer role: starting and stopping it on the engine, and playing what a
// remote controller sends in this window.
#include <mutex>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// Written on the main thread only.
std::string& sharedActiveDMRUUID() {
  static std::string uuid;
  return uuid;
}

constexpr const char* kDlnaNameKey = "dlnaNameKey";

std::string appName() { return ZQRendererIdentity::defaultName(); }

}  // namespace

std::string ZQPlayerEngineBox::activeDMRUUID() { return sharedActiveDMRUUID(); }

std::string ZQPlayerEngineBox::rendererUUID(const std::shared_ptr<ZQPlayerBoxManager>& boxManager) {
  return ZQRendererIdentity::uuid("dmr", boxManager ? boxManager->id() : std::nullopt);
}

void ZQPlayerEngineBox::startDMR(const std::string& name, const std::string& uuid) {
  std::string& active = sharedActiveDMRUUID();
  if (!active.empty() && active != uuid) return;
  const std::string before = active;
  notify([&](ZQPlayerEngineBoxEvent& listener) { listener.onDMRUUIDChangeBefore(before, uuid); });
  active = uuid;
  makePlayerIfNeeded();
  log("startDMR " + name + " " + uuid);
  if (!workingQueue_) workingQueue_ = zq::platform::DispatchQueue::serial("engineWorkingQueue");
  workingQueue_->async([player = player_, name, uuid]() mutable {
    if (player) player->startDMR(name, uuid);
    // The engine object is released where it was made.
    zq::platform::DispatchQueue::main()->async([player = std::move(player)]() mutable { player.reset(); });
  });
}

void ZQPlayerEngineBox::stopDMR(const std::string& uuid) {
  std::string& active = sharedActiveDMRUUID();
  if (uuid != active) return;
  const std::string before = active;
  notify([&](ZQPlayerEngineBoxEvent& listener) { listener.onDMRUUIDChangeBefore(before, ""); });
  active.clear();
  log("stopDMR " + uuid);
  if (!workingQueue_) workingQueue_ = zq::platform::DispatchQueue::serial("engineWorkingQueue");
  workingQueue_->async([player = player_]() mutable {
    if (player) player->stopDMR();
    zq::platform::DispatchQueue::main()->async([player = std::move(player)]() mutable { player.reset(); });
  });
}

void ZQPlayerEngineBox::startDMRWithAppName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {
  startDMR(appName(), rendererUUID(callerBoxManager));
}

void ZQPlayerEngineBox::startDMRWithPreferredName(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {
  const auto preferred = ZQPreference::defaults().stringForKey(kDlnaNameKey);
  startDMR(preferred ? *preferred : appName(), rendererUUID(callerBoxManager));
}

void ZQPlayerEngineBox::stopDMR(const std::shared_ptr<ZQPlayerBoxManager>& callerBoxManager) {
  stopDMR(rendererUUID(callerBoxManager));
}

void ZQPlayerEngineBox::stopDMRForWindow(const std::weak_ptr<ZQPlayerBoxManager>& callerBoxManager) {
  auto manager = callerBoxManager.lock();
  const std::string uuid = manager ? rendererUUID(manager) : std::string();
  if (!uuid.empty()) stopDMR(uuid);
}

void ZQPlayerEngineBox::OnDMRPlay(const std::string& uri) {
  std::weak_ptr<ZQPlayerEngineBox> weak = std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this());
  zq::platform::DispatchQueue::main()->async([weak, uri] {
    auto self = weak.lock();
    if (!self) return;
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    if (uri.empty() || !url.isValid()) return;
    self->mediaType_ = ZQMediaType::DLNA;
    // Never taken for a repeat of the current source: the same URI sent twice plays twice.
    self->mediaURL_ = emptyURL();
    auto manager = self->boxManager();
    if (!manager) return;
    ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
        manager->id(), [&](ZQPlayerControlBoxInterface& facade) { facade.replay(uri); });
  });
}

void ZQPlayerEngineBox::OnDMRStop() {
  std::weak_ptr<ZQPlayerEngineBox> weak = std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this());
  // The media type is read on the main thread, where it is written.
  zq::platform::DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    if (self && self->mediaType_ == ZQMediaType::DLNA) self->stop(false);
  });
}

void ZQPlayerEngineBox::OnDMRStatus(int64_t status) {
  if (status < 0 || status > 4) return;
  std::weak_ptr<ZQPlayerEngineBox> weak = std::dynamic_pointer_cast<ZQPlayerEngineBox>(shared_from_this());
  zq::platform::DispatchQueue::main()->async([weak, status] {
    auto self = weak.lock();
    if (!self) return;
    if (status == 4) {
      self->notify([](ZQPlayerEngineBoxEvent& listener) { listener.onVolumeChange(); });
      return;
    }
    const bool play = status == 0 || status == 2;
    // The controller paused or resumed the engine itself: the window's own pause follows it.
    if (self->mediaType_ == ZQMediaType::DLNA && self->isRunning_) self->isPlaying_ = play;
    self->notify([play](ZQPlayerEngineBoxEvent& listener) { listener.onPlayStatusChangeWithPlay(play); });
  });
}
