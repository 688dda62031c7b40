#pragma once
// The player module's global role on the bus (key "ZQPlayerInterface"): the player windows, the
// current one, the one that was key last, and opening, releasing and ending them.
#include <memory>
#include <vector>

class ZQWindowController;

class ZQPlayerInterface {
 public:
  static constexpr const char* key = "ZQPlayerInterface";
  virtual ~ZQPlayerInterface() = default;
  // The newest player window comes to the front, or a first one is created.
  virtual void showPlayerWindow() = 0;
  // The newest player window's controller, or null when there is none.
  virtual std::shared_ptr<ZQWindowController> currentPlayerWindowController() = 0;
  // The player window that last became key, or null; it stays set after that window closed.
  virtual std::shared_ptr<ZQWindowController> lastKeyPlayerWindowController() = 0;
  // The open player windows, oldest first.
  virtual std::vector<std::shared_ptr<ZQWindowController>> playerWindowControllers() = 0;
  // Creates a window unless one exists and files do not open in new windows.
  virtual void createPlayerWindowIfNeeded() = 0;
  // Closes the window; its boxes hear boxWillAppTerminate and its bus keys are removed.
  virtual void releasePlayerWindow(const std::shared_ptr<ZQWindowController>& controller) = 0;
  // Every box of every open window hears boxWillAppTerminate; nothing is closed.
  virtual void terminateAllBoxes() = 0;
};
