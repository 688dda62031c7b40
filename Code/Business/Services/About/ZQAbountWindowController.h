#pragma once
// The about window: a small fixed window with a close button only and no title, showing the
// application's icon, name and version. The application menu's about item opens it; a second
// choice brings the open one forward.
#include <QPointer>
#include <QWidget>
#include <memory>

class ZQAboutViewController {
 public:
  // The content: icon, name, version.
  QWidget* view();

 private:
  QPointer<QWidget> view_;
};

class ZQAbountWindowController {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 220;

  ZQAbountWindowController();
  ~ZQAbountWindowController();
  QWidget* window() const { return window_; }
  void windowDidLoad();
  void showWindow();

  // The one about window of the process, made on first use and again after it closed.
  static ZQAbountWindowController& shared();

 private:
  QPointer<QWidget> window_;
  ZQAboutViewController content_;
};
