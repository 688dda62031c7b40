// Opening a dialog through its scene: window controller, content, then the texts.
#include "Foundation/UIKit/Dialog/ZQDialog.h"

#include <mutex>

#include "Foundation/UIKit/Dialog/ZQDialogController.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"

void ZQDialog::registerScene() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZQSceneRegistry::registerScene<ZQDialogController, ZQDialogViewController>(ZQDialogController::kSceneIdentifier);
  });
}

void ZQDialog::show(const QString& title, const QString& message, const QString& detail, const QString& leftTitle,
                    const QString& rightTitle, std::function<void()> onCancel, std::function<void()> onConfirm) {
  registerScene();
  auto controller = std::dynamic_pointer_cast<ZQDialogController>(
      ZQSceneRegistry::instantiate(ZQDialogController::kSceneIdentifier));
  if (!controller) return;  // the scene is part of the application: only a build fault gets here
  controller->retainWhileOpen(controller);
  controller->showWindow();
  auto content = std::dynamic_pointer_cast<ZQDialogViewController>(controller->contentViewController());
  if (!content) return;
  content->show(title, message, detail, leftTitle, rightTitle, std::move(onCancel), std::move(onConfirm));
}
