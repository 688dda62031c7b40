#pragma once
// The presenter of the application's two-button question window. Each call opens a new,
// independent, non-modal dialog that lives until one of its buttons is clicked.
#include <QString>
#include <functional>

class ZQDialog {
 public:
  // Makes the "ZQDialogController" scene known to the scene registry; done by show() too.
  static void registerScene();
  static void show(const QString& title, const QString& message, const QString& detail, const QString& leftTitle,
                   const QString& rightTitle, std::function<void()> onCancel, std::function<void()> onConfirm);
};
