// The scene table and the building order.
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

#include <map>
#include <mutex>

#include "Foundation/UIKit/Scene/ZQSceneCoder.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

namespace {

std::mutex gMutex;
std::map<std::string, ZQScene>& scenes() {
  static std::map<std::string, ZQScene> table;
  return table;
}

}  // namespace

void ZQSceneRegistry::registerScene(const std::string& identifier, ZQScene scene) {
  std::lock_guard lock(gMutex);
  scenes()[identifier] = std::move(scene);
}

std::shared_ptr<ZQWindowController> ZQSceneRegistry::instantiate(const std::string& identifier) {
  ZQScene scene;
  {
    std::lock_guard lock(gMutex);
    auto found = scenes().find(identifier);
    if (found == scenes().end()) return nullptr;
    scene = found->second;
  }
  ZQSceneCoder coder;
  auto windowController = scene.windowController ? scene.windowController() : nullptr;
  if (!windowController || !windowController->init(coder)) return nullptr;
  std::shared_ptr<ZQViewController> content;
  if (scene.contentViewController) {
    content = scene.contentViewController();
    if (content && !content->init(coder)) content = nullptr;
  }
  windowController->loadWindow(content);
  return windowController;
}
