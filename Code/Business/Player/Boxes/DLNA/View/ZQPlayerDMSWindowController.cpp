#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSWindowController.h"

#include <mutex>

#include <QCloseEvent>

#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSViewController.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

void ZQPlayerDMSWindowController::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQPlayerDMSWindowController, ZQPlayerDMSViewController>(kSceneIdentifier);
  });
}

namespace {
class HidingWindow : public QWidget {
 public:
  HidingWindow() : QWidget(nullptr, Qt::Window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    // After the close has been handled, so that the controller hears the window hide.
    QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
  }
};
}  // namespace

QWidget* ZQPlayerDMSWindowController::makeWindow() { return new HidingWindow; }

void ZQPlayerDMSWindowController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  QWidget* w = window();
  if (!w) return;
  // A light window, unlike the dark player chrome.
  w->setPalette(QPalette(Qt::white));
  centreOnMainScreen(w, QSize(kWidth, kHeight));
  w->setObjectName("ZQPlayerDMSWindow");
  // Above its player window, which it belongs to, and only above that one.
  keepAboveOpener(w);
}
