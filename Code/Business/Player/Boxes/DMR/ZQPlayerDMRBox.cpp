// The renderer box: which window runs the renderer, its tool row, and the preferences, renderer
// lists and casting that start and stop it.
#include "Business/Player/Boxes/DMR/ZQPlayerDMRBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRToolView.h"
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRViewController.h"
#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRWindowController.h"
#include "Business/Player/Boxes/DMR/ZQRendererIdentity.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Notification/ZQNotificationCenter.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

std::vector<std::optional<std::string>>& boxIds() {
  static std::vector<std::optional<std::string>> ids;
  return ids;
}

QString text(const char* key) { return ZQUIKitStyle::localized(key, ""); }

bool dmrOn() { return ZQPreference::defaults().boolForKey(ZQPlayerDMRBox::kDmrKey); }

}  // namespace

ZQPlayerDMRBox::ZQPlayerDMRBox() = default;

ZQPlayerDMRBox::~ZQPlayerDMRBox() {
  for (int token : notificationTokens_) ZQNotificationCenter::removeObserver(token);
  if (dlnaToolView_ && !dlnaToolView_->parentWidget()) delete dlnaToolView_.data();
}

const std::vector<std::optional<std::string>>& ZQPlayerDMRBox::dmrBoxIds() { return boxIds(); }

std::string ZQPlayerDMRBox::rendererName() {
  const auto stored = ZQPreference::defaults().stringForKey(kDlnaNameKey);
  return stored ? *stored : ZQRendererIdentity::defaultName();
}

void ZQPlayerDMRBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  dlnaToolView_ = new ZQPlayerDMRToolView();
  registerRole<ZQPlayerToolBoxEvent>();
  registerRole<ZQPlayerWindowEvent>();
  registerRole<ZQPlayerDMSEvent>();
  ZQPreference::defaults().registerDefaults({{kDmrKey, true}});
  const bool casts = windowCasts();
  if (ZQPlayerDMSViewController::appearCount() == 0 && boxIds().empty() && !casts) {
    addToolItems();
    if (dmrOn()) startRenderer();
    isShowDMR_ = true;
  }
  auto self = std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this());
  ZQPreference::addObserver(self, kDmrKey);
  ZQPreference::addObserver(self, kDlnaNameKey);
  std::weak_ptr<ZQPlayerDMRBox> weak = std::dynamic_pointer_cast<ZQPlayerDMRBox>(shared_from_this());
  auto on = [weak](void (ZQPlayerDMRBox::*handler)()) {
    return [weak, handler] {
      if (auto box = weak.lock()) ((*box).*handler)();
    };
  };
  notificationTokens_.push_back(ZQNotificationCenter::addObserver(ZQPlayerDMSViewController::kZQPlayerViewControllerAppear,
                                                                  on(&ZQPlayerDMRBox::onDMSAppear)));
  notificationTokens_.push_back(ZQNotificationCenter::addObserver(
      ZQPlayerDMSViewController::kZQPlayerViewControllerDisappear, on(&ZQPlayerDMRBox::onDMSDisappear)));
  notificationTokens_.push_back(
      ZQNotificationCenter::addObserver(kNotificationNameBoxId, on(&ZQPlayerDMRBox::onShowDMRBoxClose)));
  auto manager = boxManager();
  boxIds().push_back(manager ? manager->id() : std::nullopt);
}

bool ZQPlayerDMRBox::windowCasts() const {
  auto manager = boxManager();
  if (!manager) return false;
  auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(manager->id());
  return facade && facade->isDMRActive();
}

void ZQPlayerDMRBox::addToolItems() {
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerToolBoxInterface>(manager->id(), [&](ZQPlayerToolBoxInterface& tools) {
    tools.addToolItem(std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::Divide, "", std::nullopt, kToolItemPriority,
                                                         true, kDividerKey, nullptr, std::nullopt));
    tools.addToolItem(std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::Custom, text("boxes.tool.dlna").toStdString(),
                                                         std::nullopt, kToolItemPriority, false, kDmrKey,
                                                         dlnaToolView_.data(), std::nullopt));
  });
}

void ZQPlayerDMRBox::startRenderer() {
  auto manager = boxManager();
  if (!manager) return;
  const std::string name = rendererName();
  const std::string uuid = ZQPlayerEngineBox::rendererUUID(manager);
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (auto* box = dynamic_cast<ZQPlayerEngineBox*>(&engine)) box->startDMR(name, uuid);
  });
}

void ZQPlayerDMRBox::stopRenderer() {
  auto manager = boxManager();
  const std::string uuid = ZQPlayerEngineBox::rendererUUID(manager);
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (auto* box = dynamic_cast<ZQPlayerEngineBox*>(&engine)) box->stopDMR(uuid);
  });
}

void ZQPlayerDMRBox::syncSwitches(bool on) {
  if (viewController_) viewController_->updateCheckState(on);
  if (dlnaToolView_ && dlnaToolView_->check && dlnaToolView_->check->isChecked() != on) {
    dlnaToolView_->check->setChecked(on);
  }
}

void ZQPlayerDMRBox::valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) {
  if (defaultsKey == kDmrKey) {
    const bool* flag = value.get<bool>();
    const bool on = flag ? *flag : false;
    if (!isShowDMR_) return;
    if (on) startRenderer();
    else stopRenderer();
    syncSwitches(on);
  } else if (defaultsKey == kDlnaNameKey) {
    const bool on = dmrOn();
    if (!isShowDMR_) return;
    // The engine announces the new name under the same uuid.
    if (on) startRenderer();
    syncSwitches(on);
  }
}

void ZQPlayerDMRBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (item && item->name == text("boxes.tool.dlna").toStdString()) showDMRWindow();
}

void ZQPlayerDMRBox::onToolAddView() {
  if (!dlnaToolView_) return;
  if (dlnaToolView_->text) dlnaToolView_->text->setText(text("boxes.tool.dlna"));
  if (dlnaToolView_->check) dlnaToolView_->check->setChecked(dmrOn());
}

void ZQPlayerDMRBox::showDMRWindow() {
  if (!controller_) {
    ZQPlayerDMRWindowController::registerScene();
    auto made = ZQSceneRegistry::instantiate(ZQPlayerDMRWindowController::kSceneIdentifier);
    if (std::dynamic_pointer_cast<ZQPlayerDMRWindowController>(made)) controller_ = made;
    if (!controller_) {
      viewController_.reset();
      return;
    }
  }
  controller_->showWindow();
  viewController_ = std::dynamic_pointer_cast<ZQPlayerDMRViewController>(controller_->contentViewController());
  if (!viewController_) return;
  viewController_->setupPreferenceView(boxManager());
  viewController_->updateCheckState(dmrOn());
}

void ZQPlayerDMRBox::onDMSAppear() {
  auto manager = boxManager();
  if (manager) {
    ZQDelegateManager::notify<ZQPlayerToolBoxInterface>(manager->id(),
                                                        [](ZQPlayerToolBoxInterface& tools) { tools.removeToolItem(kDmrKey); });
    ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [](ZQPlayerEngineBoxInterface& engine) {
      if (engine.mediaType() == ZQMediaType::DLNA) engine.stop(false);
    });
  }
  std::weak_ptr<ZQPlayerDMRBox> weak = std::dynamic_pointer_cast<ZQPlayerDMRBox>(shared_from_this());
  zq::platform::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(kStopAfterListAppearMs), [weak] {
    auto box = weak.lock();
    if (box && dmrOn()) box->stopRenderer();
  });
}

void ZQPlayerDMRBox::onDMSDisappear() {
  if (windowCasts()) return;
  if (isShowDMR_ && ZQPlayerDMSViewController::appearCount() == 0) {
    addToolItems();
    if (dmrOn()) startRenderer();
  }
}

void ZQPlayerDMRBox::onActDMRUUIDChange(const std::string& uuid) {
  if (uuid.empty() && isShowDMR_ && ZQPlayerDMSViewController::appearCount() == 0) {
    addToolItems();
    if (dmrOn()) startRenderer();
  }
}

void ZQPlayerDMRBox::playerWindowWiilClose() {
  stopRenderer();
  auto manager = boxManager();
  const std::optional<std::string> id = manager ? manager->id() : std::nullopt;
  auto& ids = boxIds();
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it != ids.end()) ids.erase(it);
  if (!ids.empty() && isShowDMR_) ZQNotificationCenter::post(kNotificationNameBoxId);
}

void ZQPlayerDMRBox::onShowDMRBoxClose() {
  auto manager = boxManager();
  const std::optional<std::string> id = manager ? manager->id() : std::nullopt;
  const auto& ids = boxIds();
  if (ids.empty() || ids.front() != id) return;
  isShowDMR_ = true;
  if (windowCasts() || ZQPlayerDMSViewController::appearCount() != 0) return;
  addToolItems();
  if (dmrOn()) startRenderer();
}
