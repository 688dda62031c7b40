#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSWindowController.h"

#include <mutex>

#include <QGuiApplication>
#include <QScreen>

#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

void ZQPlayerDMSWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQPlayerDMSWindowController, ZQPlayerDMSViewController>(kSceneIdentifier);
  });
}

void ZQPlayerDMSWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  QWidget* w = window();
  if (!w) return;
  // A light window, unlike the dark player chrome.
  w->setPalette(QPalette(Qt::white));
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect visible = screen ? screen->availableGeometry() : QRect();
  w->setGeometry(visible.x(), visible.y(), kWidth, kHeight);
  w->setMinimumSize(kWidth, kHeight);
  if (screen) w->move(visible.center() - QPoint(kWidth / 2, kHeight / 2));
}
