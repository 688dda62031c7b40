#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRWindowController.h"

#include <mutex>


#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRViewController.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

void ZQPlayerDMRWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQPlayerDMRWindowController, ZQPlayerDMRViewController>(kSceneIdentifier);
  });
}

void ZQPlayerDMRWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  QWidget* w = window();
  if (!w) return;
  w->setPalette(QPalette(Qt::white));
  centreOnMainScreen(w, QSize(kWidth, kHeight));
}
