#pragma once
// The what's-new window: a dark window with the banner image, the what's-new text (six lines at
// most) and a confirm button that closes it; it grows with the text's height.
#include <QWidget>

#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class QLabel;
class QPushButton;

// The what's-new text, the same for the window and its view.
QString zqWhatsNewText();

class ZQUpdateView : public QWidget {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kImageHeight = 142;
  static constexpr int kTextWidth = 236;
  static constexpr int kMaxTextHeight = 120;
  ZQUpdateView();
  void onClick();
  QLabel* content() const { return content_; }
  QPushButton* button() const { return button_; }
  // 14-point system text of the what's-new text at width 236.
  static int textHeight();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QLabel* image_ = nullptr;
  QLabel* content_ = nullptr;
  QPushButton* button_ = nullptr;
};

class ZQUpdateWindowController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQUpdateWindowController";
  static void registerScene();
  std::string className() const override { return "ZQUpdateWindowController"; }
  void windowDidLoad() override;
};

class ZQUpdateViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQUpdateViewController"; }
  void viewDidLoad() override;
  ZQUpdateView* updateView() const { return updateView_; }

 private:
  ZQUpdateView* updateView_ = nullptr;
};
