// The player windows' owner: creation, reuse, release and the application's end.
#include "Business/Player/Module/ZQPlayerAppDelegate.h"

#include <algorithm>

#include <QtGlobal>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/Base/ZQPlayerBoxProtocol.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleStyle.h"
#include "Business/Player/ViewController/ZQPlayerViewController.h"
#include "Business/Player/WindowController/ZQPlayerWindowController.h"
#include "Business/Protocols/ZQPlayerAppEvent.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Application/Application.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

std::function<void()>& lastWindowClosedReporter() {
  static std::function<void()> reporter = [] {
    auto& application = zq::platform::Application::shared();
    if (!application.hasVisibleWindows()) application.lastWindowClosed();
  };
  return reporter;
}

std::function<void()>& recentDocumentsClearer() {
  static std::function<void()> clearer = [] {};
  return clearer;
}

bool setting(const char* key) { return zq::platform::UserDefaults::standard().boolForKey(key); }

std::shared_ptr<ZQPlayerViewController> playerViewController(const std::shared_ptr<ZQWindowController>& controller) {
  return controller ? std::dynamic_pointer_cast<ZQPlayerViewController>(controller->contentViewController()) : nullptr;
}

}  // namespace

void ZQPlayerAppDelegate::setLastWindowClosedReporter(std::function<void()> reporter) {
  lastWindowClosedReporter() = std::move(reporter);
}

void ZQPlayerAppDelegate::setRecentDocumentsClearer(std::function<void()> clearer) {
  recentDocumentsClearer() = std::move(clearer);
}

ZQPlayerAppDelegate::ZQPlayerAppDelegate() { ZQLog::log(2, "Leak", "function check: init() in ZQPlayerAppDelegate"); }

ZQPlayerAppDelegate::~ZQPlayerAppDelegate() { ZQLog::log(2, "Leak", "function check: deinit in ZQPlayerAppDelegate"); }

void ZQPlayerAppDelegate::init() {
  ZQPlayerWindowController::registerScene();
  auto self = shared_from_this();
  const auto asPlayer = std::static_pointer_cast<void>(std::static_pointer_cast<ZQPlayerInterface>(self));
  const auto asWindowEvents = std::static_pointer_cast<void>(std::static_pointer_cast<ZQWindowControllerEvent>(self));
  const std::string playerKey = ZQDelegateManager::key(ZQPlayerInterface::key);
  const std::string windowEventKey = ZQDelegateManager::key(ZQWindowControllerEvent::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(asPlayer, playerKey); });
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(asWindowEvents, windowEventKey); });
}

void ZQPlayerAppDelegate::createPlayerWindowIfNeeded() {
  if (!setting(kPrefKeyOpenFileInNewWindow) && !windowControllerArray_.empty()) return;
  auto controller = std::dynamic_pointer_cast<ZQPlayerWindowController>(
      ZQSceneRegistry::instantiate(ZQPlayerWindowController::kSceneIdentifier));
  if (!controller) return;  // the scene is part of the application: only a build fault gets here
  controller->showWindow();
  std::weak_ptr<ZQPlayerWindowController> weakController = controller;
  std::weak_ptr<ZQPlayerAppDelegate> weakSelf = shared_from_this();
  controller->setWillClose([weakController, weakSelf] {
    auto strongController = weakController.lock();
    auto strongSelf = weakSelf.lock();
    if (strongController && strongSelf) strongSelf->windowDidClose(strongController);
  });
  windowControllerArray_.push_back(controller);
  ZQLog::log(2, TAG, "function check: createPlayerWindowIfNeeded() in ZQPlayerAppDelegate windowCount: " +
                         std::to_string(windowControllerArray_.size()));
}

void ZQPlayerAppDelegate::windowDidClose(const std::shared_ptr<ZQPlayerWindowController>& controller) {
  auto found = std::find(windowControllerArray_.begin(), windowControllerArray_.end(), controller);
  if (found == windowControllerArray_.end()) return;  // released by the module, not closed by the user
  windowControllerArray_.erase(found);
  if (!windowControllerArray_.empty()) return;
  // After the close has finished, when the window is no longer visible.
  zq::platform::DispatchQueue::main()->async([weakSelf = weak_from_this()] {
    auto self = weakSelf.lock();
    if (self && self->windowControllerArray_.empty()) lastWindowClosedReporter()();
  });
}

void ZQPlayerAppDelegate::releasePlayerWindow(const std::shared_ptr<ZQWindowController>& controller) {
  if (!controller) return;
  auto content = controller->contentViewController();
  if (QWidget* window = controller->window()) window->close();
  if (auto player = std::dynamic_pointer_cast<ZQPlayerViewController>(content)) player->boxesWillTerminate();
  auto found = std::find(windowControllerArray_.begin(), windowControllerArray_.end(), controller);
  if (found != windowControllerArray_.end()) windowControllerArray_.erase(found);
  const std::string windowId = controller->identifier();
  if (ZQDelegateManager::hasTable()) ZQDelegateManager::sync([&] { ZQDelegateManager::unregisterAll(windowId); });
  ZQLog::log(2, TAG, "function check: releasePlayerWindow(_:) in ZQPlayerAppDelegate windowCount: " +
                         std::to_string(windowControllerArray_.size()));
}

void ZQPlayerAppDelegate::releaseAllWindows() {
  const auto copy = windowControllerArray_;
  for (const auto& controller : copy) releasePlayerWindow(controller);
}

void ZQPlayerAppDelegate::terminateAllBoxes() {
  for (const auto& controller : windowControllerArray_) {
    auto player = playerViewController(controller);
    if (!player || !player->boxManager()) continue;
    auto boxes = ZQDelegateManager::delegates<ZQPlayerBoxProtocol>(player->boxManager()->id());
    if (!boxes) continue;
    for (const auto& box : *boxes) box->boxWillAppTerminate();
  }
}

void ZQPlayerAppDelegate::applicationDidFinishLaunching() {
  // The subtitle style's defaults hold from the start: the preference page shows the style in use even
  // before a window has made its subtitle panel.
  ZQPlayerSubTitleElegantStyle().registerAsDefaults();
  if (windowControllerArray_.empty()) createPlayerWindowIfNeeded();
}

std::optional<bool> ZQPlayerAppDelegate::applicationOpenFile(const std::string& path) { return openFromOutside({path}); }

std::optional<bool> ZQPlayerAppDelegate::applicationOpenFiles(const std::vector<std::string>& paths) {
  return openFromOutside(paths);
}

bool ZQPlayerAppDelegate::openFromOutside(const std::vector<std::string>& paths) {
  if (!setting(kPrefKeyOpenFileInNewWindow) && windowControllerArray_.size() > 1) {
    // The newest window stays where the user put it; the others go.
    const auto kept = windowControllerArray_.back();
    const auto copy = windowControllerArray_;
    for (const auto& controller : copy) {
      if (controller != kept) releasePlayerWindow(controller);
    }
  }
  createPlayerWindowIfNeeded();
  std::shared_ptr<ZQPlayerViewController> player;
  if (!windowControllerArray_.empty()) {
    const auto& controller = windowControllerArray_.back();
    player = playerViewController(controller);
    if (player) player->openFiles(paths);
    controller->showWindow();
  }
  qInfo("[AppDelegate] function check: application(_:openFile:) in ZQPlayerAppDelegate playerViewController: %s",
        player ? ("ZQPlayerViewController " + player->id().value_or("")).c_str() : "");
  return true;
}

std::optional<bool> ZQPlayerAppDelegate::applicationShouldHandleReopen(bool) {
  if (windowControllerArray_.empty()) {
    createPlayerWindowIfNeeded();
    return true;
  }
  for (const auto& controller : windowControllerArray_) controller->showWindow();
  ZQDelegateManager::notify<ZQPlayerAppEvent>([](ZQPlayerAppEvent& listener) { listener.windowDidReopen(); });
  return true;
}

void ZQPlayerAppDelegate::applicationWillTerminate() { terminateAllBoxes(); }

std::optional<zq::platform::TerminateReply> ZQPlayerAppDelegate::applicationShouldTerminate() {
  releaseAllWindows();
  return zq::platform::TerminateReply::terminateNow;
}

std::optional<bool> ZQPlayerAppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  releaseAllWindows();
  clearRecentDocumentsIfNeeded();
  return !setting(kPrefDockerShow);
}

void ZQPlayerAppDelegate::clearRecentDocumentsIfNeeded() {
  if (setting(kPrefCloseClearRecentFile)) recentDocumentsClearer()();
}

void ZQPlayerAppDelegate::showPlayerWindow() {
  if (!windowControllerArray_.empty()) {
    windowControllerArray_.back()->showWindow();
    return;
  }
  createPlayerWindowIfNeeded();
}

std::shared_ptr<ZQWindowController> ZQPlayerAppDelegate::currentPlayerWindowController() {
  if (windowControllerArray_.empty()) return nullptr;
  return windowControllerArray_.back();
}

std::shared_ptr<ZQWindowController> ZQPlayerAppDelegate::lastKeyPlayerWindowController() {
  return lastKeyPlayerWindowController_;
}

std::vector<std::shared_ptr<ZQWindowController>> ZQPlayerAppDelegate::playerWindowControllers() {
  return {windowControllerArray_.begin(), windowControllerArray_.end()};
}

void ZQPlayerAppDelegate::windowDidBecomeKey(QWidget* window) {
  for (const auto& controller : windowControllerArray_) {
    if (controller->window() == window) lastKeyPlayerWindowController_ = controller;
  }
}
