#pragma once
// The content of the renderer settings window: a fresh panel each time the window opens.
#include <memory>

#include <QPointer>

#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRView.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"

class ZQPlayerBoxManager;

class ZQPlayerDMRViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQPlayerDMRViewController"; }
  void setupPreferenceView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  // Sets the panel's switch when it differs.
  void updateCheckState(bool on);

  QPointer<ZQPlayerDMRView> preferenceView;
};
