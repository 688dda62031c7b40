// The preferences module: the launch sequence, the window's life and the event registrar.
#include "Business/Preference/Module/ZQPreferenceAppDelegate.h"

#include <QApplication>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceDefaults.h"
#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Business/Preference/Module/ZQPreferenceKeyBridge.h"
#include "Business/Preference/View/Window/ZQPreferenceWindowController.h"
#include "Business/Protocols/ZQUpdateServiceInterface.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Log/ZQLogQueue.h"

namespace {
const char* const kPreferenceScene = "ZQPreferenceWindowController";
}  // namespace

ZQPreferenceAppDelegate::ZQPreferenceAppDelegate() {
  ZQLog::log(2, "Leak", "function check: init() in ZQPreferenceAppDelegate");
}

ZQPreferenceAppDelegate::~ZQPreferenceAppDelegate() {
  ZQLog::log(2, "Leak", "function check: deinit in ZQPreferenceAppDelegate");
}

void ZQPreferenceAppDelegate::init() {
  ZQPreferenceWindowController::registerScene();
  const auto self = std::static_pointer_cast<ZQPreferenceInterface>(shared_from_this());
  const std::string busKey = ZQDelegateManager::key(ZQPreferenceInterface::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(self), busKey); });
}

void ZQPreferenceAppDelegate::applicationDidFinishLaunching() {
  ZQLog::log(2, TAG, "function check: applicationDidFinishLaunching(_:)");
  // The review flag is still off here, so rows kept for review get no default yet.
  zqSetupPreferenceDefaults(ZQPreferenceParser::parse());

  const auto updateServices = ZQDelegateManager::delegates<ZQUpdateServiceInterface>();
  if (updateServices && !updateServices->empty()) {
    for (const auto& service : *updateServices) service->checkUpdateIfNeeded();
  } else {
    ZQLog::log(2, TAG, "no update service: the online-version check is skipped");
  }

  ZQPreferenceReview::setReviewEnabled(true);
  const bool enable = ZQPreferenceReview::reviewEnabled();
  ZQDelegateManager::notify<ZQPreferenceEvent>([enable](ZQPreferenceEvent& listener) { listener.onUpdateEndWithEnable(enable); });

  if (updateServices) {
    for (const auto& service : *updateServices) service->checkForUpdatesInBackground();
  }

  if (qApp && !keyBridge_) {
    const std::weak_ptr<ZQPreferenceAppDelegate> weak = shared_from_this();
    keyBridge_ = std::make_unique<ZQPreferenceKeyBridge>([weak] {
      if (auto self = weak.lock()) self->showPreferenceWindow();
    });
    qApp->installEventFilter(keyBridge_.get());
  }

  ZQLog::operationQueue().setName(std::string("org.quorvel") + ".log");
  ZQLog::removeOldLogs();
  ZQLog::removeZips();
}

void ZQPreferenceAppDelegate::showPreferenceWindow() {
  if (preferenceController_) {
    preferenceController_->showWindow();
    return;
  }
  auto controller = ZQSceneRegistry::instantiate(kPreferenceScene);
  if (!controller) {
    ZQLog::log(2, TAG, "showPreferenceWindow: no preference window to show");
    return;
  }
  preferenceController_ = controller;
  // The next request builds a fresh window, with the page description of that moment.
  const auto self = shared_from_this();
  controller->setWillClose([self] { self->preferenceController_.reset(); });
  controller->showWindow();
}

void ZQPreferenceAppDelegate::closePreferenceWindow() {
  if (preferenceController_ && preferenceController_->window()) preferenceController_->window()->close();
}

void ZQPreferenceAppDelegate::addEventObserver(const std::shared_ptr<ZQPreferenceEvent>& observer) {
  if (!observer) return;
  const std::string busKey = ZQDelegateManager::key(ZQPreferenceEvent::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(observer), busKey); });
}
