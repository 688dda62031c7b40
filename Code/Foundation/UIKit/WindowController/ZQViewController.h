#pragma once
// Base of the content view controllers that scenes build: made with the scene's coder, its view
// is made on first use (loadView, then viewDidLoad) and hears the appear, disappear and layout
// moments of its window.
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQSceneCoder;

class ZQViewController : public ZQObject, public std::enable_shared_from_this<ZQViewController> {
 public:
  ~ZQViewController() override;
  std::string className() const override { return "ZQViewController"; }

  // Called once by the scene right after creation; false refuses the scene.
  virtual bool init(const ZQSceneCoder& coder) { return true; }

  // The root view, loaded on first use.
  QWidget* view();
  bool isViewLoaded() const { return !view_.isNull(); }

  virtual void loadView();  // makes a plain widget
  virtual void viewDidLoad() {}
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewDidDisappear() {}
  virtual void viewDidLayout() {}

 protected:
  void setView(QWidget* view) { view_ = view; }

 private:
  QPointer<QWidget> view_;
};
