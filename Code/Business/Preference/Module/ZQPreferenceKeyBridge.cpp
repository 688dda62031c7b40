// The application-wide Ctrl+, of the preference window.
#include "Business/Preference/Module/ZQPreferenceKeyBridge.h"

#include <QApplication>
#include <QKeyEvent>

ZQPreferenceKeyBridge::ZQPreferenceKeyBridge(std::function<void()> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {}

bool ZQPreferenceKeyBridge::isPreferenceCombination(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
  return event.key() == Qt::Key_Comma && held == Qt::ControlModifier;
}

bool ZQPreferenceKeyBridge::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only what reaches a widget counts: the same press also passes its window on the way.
  if (!watched->isWidgetType() || !isPreferenceCombination(*key)) return QObject::eventFilter(watched, event);
  // A modal dialog keeps the rest of the application, this window included, out of reach.
  if (QApplication::activeModalWidget()) return QObject::eventFilter(watched, event);
  if (type == QEvent::ShortcutOverride) {
    // Claimed as an ordinary key press, so no shortcut of a window or menu opens it a second time.
    event->accept();
    return true;
  }
  if (!key->isAutoRepeat() && open_) open_();
  return true;
}
