#pragma once
// The feedback module: answers the bus's feedback role by opening the feedback window (or
// bringing it forward with a fresh form), and forgets the window when it closes.
#include <memory>

#include "Business/Protocols/ZQFeedbackInterface.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQFeedbackView;

class ZQFeedbackWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQFeedbackWindowController";
  static void registerScene();
  std::string className() const override { return "ZQFeedbackWindowController"; }
  void windowDidLoad() override;
};

class ZQFeedbackViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQFeedbackViewController"; }
  // Replaces the form shown before with a new, empty one.
  void showForm();
  ZQFeedbackView* feedbackView() const { return feedbackView_; }

 private:
  ZQFeedbackView* feedbackView_ = nullptr;
};

class ZQFeedbackAppDelegate : public ZQObject,
                              public AppDelegateProtocol,
                              public ZQFeedbackInterface,
                              public std::enable_shared_from_this<ZQFeedbackAppDelegate> {
 public:
  std::string className() const override { return "ZQFeedbackAppDelegate"; }
  void init() override;
  void showFeedback() override;
  void windowWillClose() { windowController_.reset(); }
  const std::shared_ptr<ZQWindowController>& windowController() const { return windowController_; }

 private:
  std::shared_ptr<ZQWindowController> windowController_;
};
