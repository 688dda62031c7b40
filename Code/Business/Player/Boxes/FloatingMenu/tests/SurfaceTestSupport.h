#pragma once
// A player window for the surface boxes: a real layer stack in a top-level container, a window
// role that records its on-top state and reports full screen as told, and a box manager that
// made no boxes, so that a test makes the boxes it looks at.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Player/tests/ZQPlayerWindowInterfaceStub.h"

class SurfaceWindowRole : public ZQPlayerWindowInterfaceStub {
 public:
  explicit SurfaceWindowRole(std::shared_ptr<ZQPlayerUIManager> ui) : ui_(std::move(ui)) {}
  std::shared_ptr<ZQPlayerUIManager> UIManager() override { return ui_; }
  bool alwaysOnTop() override { return onTop.empty() ? false : onTop.back(); }
  void setAlwaysOnTop(bool value) override { onTop.push_back(value); }
  bool isFullScreen() override { return fullScreen; }
  std::vector<bool> onTop;
  bool fullScreen = false;

 private:
  std::shared_ptr<ZQPlayerUIManager> ui_;
};

struct SurfaceWindow {
  SurfaceWindow();
  ~SurfaceWindow();
  template <class Box>
  std::shared_ptr<Box> make() {
    auto box = std::make_shared<Box>();
    box->init({{"id", id}, {"boxManager", manager}});
    keep.push_back(box);
    return box;
  }
  // Runs the event loop for a while (animations, timers, shown windows).
  static void settle(int ms = 50);

  std::string id;
  std::unique_ptr<QWidget> container;
  std::shared_ptr<ZQPlayerUIManager> ui;
  std::shared_ptr<SurfaceWindowRole> role;
  std::shared_ptr<ZQPlayerBoxManager> manager;
  std::vector<std::shared_ptr<void>> keep;
};

// The application with private XDG folders, a private defaults store and the source tree's
// resources; call from every test's set-up.
void surfaceTestSetUp();
