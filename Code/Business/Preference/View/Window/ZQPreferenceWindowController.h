#pragma once
// The preference window: one fixed-size 850 x 600 window above ordinary windows, titled, with
// close and minimise buttons, built with its content by the scene "ZQPreferenceWindowController".
#include <string>

#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class ZQPreferenceView;

class ZQPreferenceWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQPreferenceWindowController";

  std::string className() const override { return "ZQPreferenceWindowController"; }
  // Enters the scene once per process.
  static void registerScene();
  void windowDidLoad() override;
};

// Builds the content from the page description parsed now, with the review flag of now.
class ZQPreferenceViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQPreferenceViewController"; }
  void loadView() override;
  ZQPreferenceView* preferenceView() const { return preferenceView_; }

 private:
  ZQPreferenceView* preferenceView_ = nullptr;
};
