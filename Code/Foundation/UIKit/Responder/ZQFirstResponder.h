#pragma once
// Application-wide behaviours of text input: whether the focused widget is a text input
// (player shortcuts stay quiet while the user types), and ending the editing of a text input
// when the user clicks anywhere outside it; and giving the keyboard back to the window when a
// panel or surface holding it goes away.
#include <QObject>

class QWidget;

namespace ZQFirstResponder {

// True when the focus widget of the active window is a line edit or a text edit.
bool firstResponderIsTextInput();
bool isTextInput(const QWidget* w);

// When the widget or one inside it holds its window's focus, the window itself takes the focus,
// where the player's keys are handled. For a panel or surface that leaves the screen.
void giveBackFocus(QWidget* leaving);
// Does the same every time the widget hides (not when its window is only minimised).
void giveBackFocusOnHide(QWidget* widget);

}  // namespace ZQFirstResponder

// One event filter on the application. It holds no view: at every left press it looks at the
// text input being edited, and clears its focus when the press lands outside it. The click
// itself is delivered normally.
class ZQEndEditingOnClickOutside : public QObject {
  Q_OBJECT
 public:
  // Installs the filter once per application; later calls do nothing.
  static void install();
  static bool isInstalled();

  // Whether a press on target counts as inside the edited input.
  static bool isInside(const QWidget* target, const QWidget* edited);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
