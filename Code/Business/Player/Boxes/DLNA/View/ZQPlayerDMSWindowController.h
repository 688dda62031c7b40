#pragma once
// The renderer list window of a player window: 380 x 400 at least, centred; closing it hides it,
// so its list and connection state last until it shows again.
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class ZQPlayerDMSWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQPlayerDMSWindowController";
  static constexpr int kWidth = 380;
  static constexpr int kHeight = 400;

  std::string className() const override { return "ZQPlayerDMSWindowController"; }
  static void registerScene();
  void windowDidLoad() override;
};
