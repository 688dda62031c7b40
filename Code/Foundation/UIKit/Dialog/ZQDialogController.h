#pragma once
// The dialog's window controller and its content controller, built by the "ZQDialogController"
// scene. The window floats above normal windows and stays open until a button closes it.
#include <QRect>
#include <functional>
#include <memory>

#include "Foundation/UIKit/WindowController/ZQViewController.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"

class ZQDialogView;

class ZQDialogViewController : public ZQViewController {
 public:
  std::string className() const override { return "ZQDialogViewController"; }

  ZQDialogView* dialogView() const { return dialogView_; }
  void viewDidLoad() override;

  // Sizes and centres the window of the view to the texts, then fills the view.
  void show(const QString& title, const QString& message, const QString& detail, const QString& leftTitle,
            const QString& rightTitle, std::function<void()> onCancel, std::function<void()> onConfirm);

 private:
  ZQDialogView* dialogView_ = nullptr;
};

class ZQDialogController : public ZQWindowController {
 public:
  static constexpr const char* kSceneIdentifier = "ZQDialogController";

  std::string className() const override { return "ZQDialogController"; }
  void windowDidLoad() override;
  void windowWillClose() override;

  // The open window keeps its controller; closing it lets the controller go.
  void retainWhileOpen(std::shared_ptr<ZQWindowController> self) { self_ = std::move(self); }

  // A window of a size at the origin of the screen's visible area, then centred in it.
  static QRect centeredFrame(const QSize& size, const QRect& visibleArea);
  // Sizes the window and centres it on its screen (nothing is placed without a screen).
  static void place(QWidget* window, const QSize& size);

 private:
  std::shared_ptr<ZQWindowController> self_;
};
