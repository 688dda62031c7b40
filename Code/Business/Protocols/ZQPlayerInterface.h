#pragma once
// The player module's global role on the bus: the current player window, show or create one.
#include <memory>

class ZQWindowController;

class ZQPlayerInterface {
 public:
  static constexpr const char* key = "ZQPlayerInterface";
  virtual ~ZQPlayerInterface() = default;
  // The newest player window comes to the front, or a first one is created.
  virtual void showPlayerWindow() = 0;
  // The newest player window's controller, or null when there is none.
  virtual std::shared_ptr<ZQWindowController> currentPlayerWindowController() = 0;
};
