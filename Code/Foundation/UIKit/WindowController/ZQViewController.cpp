// Lazy loading of the root view.
#include "Foundation/UIKit/WindowController/ZQViewController.h"

ZQViewController::~ZQViewController() {
  // A view still without a window is ours; once placed in a window it goes with the window.
  if (view_ && !view_->parent()) delete view_.data();
}

QWidget* ZQViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) view_ = new QWidget();
    viewDidLoad();
  }
  return view_;
}

void ZQViewController::loadView() { view_ = new QWidget(); }
