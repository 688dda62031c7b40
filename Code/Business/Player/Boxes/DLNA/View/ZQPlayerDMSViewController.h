#pragma once
// The content of the renderer list window. It also keeps the process-wide count of renderer lists
// on screen and posts "kZQPlayerViewControllerAppear" when the first one appears and
// "kZQPlayerViewControllerDisappear" when the last one goes, for the window's own renderer role.
#include <memory>

#include <QPointer>

#include "Business/Player/Boxes/DLNA/View/ZQPlayerDMSView.h"
#include "Foundation/UIKit/WindowController/ZQViewController.h"

class ZQPlayerBoxManager;

class ZQPlayerDMSViewController : public ZQViewController {
 public:
  static constexpr const char* kZQPlayerViewControllerAppear = "kZQPlayerViewControllerAppear";
  static constexpr const char* kZQPlayerViewControllerDisappear = "kZQPlayerViewControllerDisappear";

  ~ZQPlayerDMSViewController() override;
  std::string className() const override { return "ZQPlayerDMSViewController"; }

  // Makes the list view (which starts its first search) and pins it to the controller's view.
  void setupDLNAView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  void viewWillAppear() override;
  // The window hid: the list is off screen.
  void viewDidDisappear() override;

  // Renderer lists between their appearance and their disappearance, in the whole process.
  static int appearCount();

  QPointer<ZQPlayerDMSView> dlnaView;

 private:
  bool onScreen_ = false;
};
