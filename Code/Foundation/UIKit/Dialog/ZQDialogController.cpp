// Dialog window set-up, content creation and sizing.
#include "Foundation/UIKit/Dialog/ZQDialogController.h"

#include <QGuiApplication>
#include <QScreen>

#include "Foundation/UIKit/Dialog/ZQDialogSizing.h"
#include "Foundation/UIKit/Dialog/ZQDialogView.h"
#include "Platform/Geometry/ZQAnchor.h"

void ZQDialogViewController::viewDidLoad() {
  // No layout: the dialog view's frame is set by its configure operation.
  dialogView_ = new ZQDialogView(view());
}

void ZQDialogViewController::show(const QString& title, const QString& message, const QString& detail,
                                  const QString& leftTitle, const QString& rightTitle, std::function<void()> onCancel,
                                  std::function<void()> onConfirm) {
  const int height = ZQDialogSizing::height(title, message, detail);
  const int width = static_cast<int>(ZQDialogSizing::kWidth);
  if (QWidget* w = view()->window(); w && w != view()) ZQDialogController::place(w, QSize(width, height));
  dialogView_->configure(title, message, detail, height, width, leftTitle, rightTitle, std::move(onCancel),
                         std::move(onConfirm));
}

QRect ZQDialogController::centeredFrame(const QSize& size, const QRect& area) {
  return zq::geometry::pixelAligned(zq::geometry::Anchors().center().size(size).resolve(area));
}

void ZQDialogController::place(QWidget* window, const QSize& size) {
  window->setFixedSize(size);
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window->setGeometry(centeredFrame(size, screen->availableGeometry()));
}

void ZQDialogController::windowDidLoad() {
  ZQWindowController::windowDidLoad();
  if (QWidget* w = window()) {
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);  // floating level
    place(w, QSize(static_cast<int>(ZQDialogSizing::kWidth), static_cast<int>(ZQDialogSizing::kInitialHeight)));
  }
}

void ZQDialogController::windowWillClose() {
  // The caller of the close notification still holds the controller until it returns.
  self_.reset();
}
