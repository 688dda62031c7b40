#pragma once
// The application menu where a Linux user sees it: a menu bar at the top of every window that
// asks for one, filled by the one builder the application sets at launch. The builder adds the
// application's own actions, so their shortcuts (application-wide) work whatever widget of the
// window has the focus. The bar steps aside while its window is full screen.
#include <functional>

class QMenuBar;
class QWidget;

class ZQMainMenu {
 public:
  ZQMainMenu() = delete;

  using Builder = std::function<void(QMenuBar* bar)>;
  // The builder every later install uses; none leaves windows without a bar.
  static void setBuilder(Builder builder);

  // Puts a filled menu bar at the top of the window's layout (once per window); the bar found,
  // or null without a builder.
  static QMenuBar* install(QWidget* window);
  static QMenuBar* menuBarOf(QWidget* window);
};
