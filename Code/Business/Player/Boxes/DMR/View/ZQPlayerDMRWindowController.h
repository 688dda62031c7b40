#pragma once
// The renderer settings window: 520 x 400 at least, centred, light.
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class ZQPlayerDMRWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQPlayerDMRWindowController";
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 400;

  std::string className() const override { return "ZQPlayerDMRWindowController"; }
  static void registerScene();
  void windowDidLoad() override;
};
