#include "Business/Player/Boxes/DMR/View/ZQPlayerDMRWindowController.h"

#include <mutex>

#include <QGuiApplication>
#include <QScreen>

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
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect visible = screen ? screen->availableGeometry() : QRect();
  w->setGeometry(visible.x(), visible.y(), kWidth, kHeight);
  w->setMinimumSize(kWidth, kHeight);
  if (screen) w->move(visible.center() - QPoint(kWidth / 2, kHeight / 2));
}
