#pragma once
// The one place where the application shows a standard modal alert: a notice with a single
// button, or a confirm/cancel question whose answer goes to a completion.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QAbstractButton;
class QWidget;

// Raw values as the desktop's alert styles.
enum class ZQAlertStyle : int { warning = 0, informational = 1, critical = 2 };

class ZQAlert {
 public:
  // Shows a notice above the window it was opened from and returns when the user has closed it.
  // Main thread only.
  static void show(const std::optional<QString>& title, const QString& message, ZQAlertStyle style);
  // Shows a notice that belongs to a window: modal to that window only, returning at once, and
  // closed with the window. Without a window it is an ordinary application alert. The alert
  // deletes itself when it closes.
  static QMessageBox* showForWindow(QWidget* window, const std::optional<QString>& title, const QString& message,
                                    ZQAlertStyle style);
  // Asks a question with the buttons confirm and cancel; the completion runs with true only for
  // confirm, after the alert has closed and before the call returns. Main thread only.
  static void confirm(const std::optional<QString>& title, const std::optional<QString>& message,
                      const std::function<void(bool)>& completion);

  // The heading of a notice without title; empty for a style outside the three.
  static QString defaultTitle(ZQAlertStyle style);
  static QString confirmTitle();
  static QString cancelTitle();

  // The window an alert without an explicit owner belongs to: the modal or active window, else a
  // shown window kept on top; none when no window can take it.
  static QWidget* hostWindow();
  // Makes the alert a transient child of the window (nothing without a window).
  static void attach(QMessageBox& box, QWidget* window);

  // The alerts as built, before they run.
  // A text as an alert shows it: a long one keeps its start and its end around "…", and a long run
  // without blanks (a link) may break anywhere, so no alert grows past the screen.
  static QString boundedText(const QString& text);
  static std::unique_ptr<QMessageBox> makeNotice(const std::optional<QString>& title, const QString& message,
                                                 ZQAlertStyle style);
  static std::unique_ptr<QMessageBox> makeConfirmation(const std::optional<QString>& title,
                                                       const std::optional<QString>& message);
  // True exactly when the confirmation closed through its first (confirm) button.
  static bool isConfirmed(const QMessageBox& box);
};
