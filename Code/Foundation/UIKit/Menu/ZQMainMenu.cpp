// The per-window application menu bar.
#include "Foundation/UIKit/Menu/ZQMainMenu.h"

#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

constexpr const char* kBarName = "ZQMainMenuBar";

ZQMainMenu::Builder& builder() {
  static ZQMainMenu::Builder shared;
  return shared;
}

// Hides the bar in full screen and brings it back after.
class FullScreenWatcher : public QObject {
 public:
  FullScreenWatcher(QWidget* window, QMenuBar* bar) : QObject(bar), bar_(bar) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && bar_) {
      auto* window = static_cast<QWidget*>(watched);
      bar_->setVisible(!(window->windowState() & Qt::WindowFullScreen));
    }
    return false;
  }

 private:
  QPointer<QMenuBar> bar_;
};

}  // namespace

void ZQMainMenu::setBuilder(Builder newBuilder) { builder() = std::move(newBuilder); }

QMenuBar* ZQMainMenu::menuBarOf(QWidget* window) {
  return window ? window->findChild<QMenuBar*>(kBarName, Qt::FindDirectChildrenOnly) : nullptr;
}

QMenuBar* ZQMainMenu::install(QWidget* window) {
  if (!window) return nullptr;
  if (QMenuBar* existing = menuBarOf(window)) return existing;
  if (!builder()) return nullptr;
  auto* bar = new QMenuBar(window);
  bar->setObjectName(kBarName);
  bar->setNativeMenuBar(false);  // a global menu may not exist: the bar lives in the window
  builder()(bar);
  if (QLayout* layout = window->layout()) layout->setMenuBar(bar);
  new FullScreenWatcher(window, bar);
  bar->show();
  return bar;
}
