#pragma once
// The media-information window: a small white floating window with its own close button and
// title over the scrolling list of rows.
#include <functional>

#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class QPushButton;
class QLabel;
class QScrollArea;
class ZQFileInfoTableView;

class ZQFileInfoWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQFileInfoWindowController";
  static constexpr int kWidth = 275;
  static constexpr int kHeight = 543;
  static void registerScene();
  std::string className() const override { return "ZQFileInfoWindowController"; }
  void windowDidLoad() override;
  // Also hands the closure to the content controller.
  void setWillClose(std::function<void()> block) override;
};

class ZQFileInfoViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQFileInfoViewController"; }
  void viewDidLoad() override;
  void closeButtonDidClicked();

  QPushButton* closeButton = nullptr;
  QLabel* titleLabel = nullptr;
  QScrollArea* tableContainerView = nullptr;
  ZQFileInfoTableView* tableView = nullptr;
  std::function<void()> willClose;
};
