#pragma once
// Scenes in place of storyboards: a scene identifier names how to make a window controller and
// its content view controller. Instantiating builds them in order with one coder: the window
// controller, then the content view controller, then the window (content view loaded into it),
// then the window controller's windowDidLoad.
#include <functional>
#include <memory>
#include <string>

class ZQWindowController;
class ZQViewController;

struct ZQScene {
  std::function<std::shared_ptr<ZQWindowController>()> windowController;
  std::function<std::shared_ptr<ZQViewController>()> contentViewController;  // may be empty
};

class ZQSceneRegistry {
 public:
  ZQSceneRegistry() = delete;

  static void registerScene(const std::string& identifier, ZQScene scene);
  template <class WindowController, class ViewController>
  static void registerScene(const std::string& identifier) {
    registerScene(identifier, ZQScene{[] { return std::make_shared<WindowController>(); },
                                      [] { return std::make_shared<ViewController>(); }});
  }

  // The built window controller; null for an unknown identifier or a refused initialiser.
  static std::shared_ptr<ZQWindowController> instantiate(const std::string& identifier);
};
