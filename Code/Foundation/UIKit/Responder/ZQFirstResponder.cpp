// Focus queries and the click-outside filter.
#include "Foundation/UIKit/Responder/ZQFirstResponder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {
QPointer<ZQEndEditingOnClickOutside>& instance() {
  static QPointer<ZQEndEditingOnClickOutside> filter;
  return filter;
}

// Lives as a child of the widget it watches, so it ends with it.
class GiveBackFocusOnHide : public QObject {
 public:
  explicit GiveBackFocusOnHide(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A hidden widget that keeps the focus takes every key; a minimised window is left as it was.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent())
      ZQFirstResponder::giveBackFocus(static_cast<QWidget*>(watched));
    return false;
  }
};
}  // namespace

namespace ZQFirstResponder {

bool isTextInput(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

bool firstResponderIsTextInput() { return isTextInput(QApplication::focusWidget()); }

void giveBackFocus(QWidget* leaving) {
  if (!leaving) return;
  QWidget* window = leaving->window();
  // The window's own record, also while another window is active.
  QWidget* focus = window->focusWidget();
  if (!focus || (focus != leaving && !leaving->isAncestorOf(focus))) return;
  if (window == leaving) {
    focus->clearFocus();
    return;
  }
  window->setFocus(Qt::OtherFocusReason);
}

void giveBackFocusOnHide(QWidget* widget) {
  if (!widget) return;
  for (QObject* child : widget->children())
    if (dynamic_cast<GiveBackFocusOnHide*>(child)) return;
  new GiveBackFocusOnHide(widget);
}

}  // namespace ZQFirstResponder

void ZQEndEditingOnClickOutside::install() {
  if (instance() || !qApp) return;
  auto* filter = new ZQEndEditingOnClickOutside(qApp);
  qApp->installEventFilter(filter);
  instance() = filter;
}

bool ZQEndEditingOnClickOutside::isInstalled() { return !instance().isNull(); }

bool ZQEndEditingOnClickOutside::isInside(const QWidget* target, const QWidget* edited) {
  if (!target || !edited) return false;
  // A spin box edits through an inner line edit; its arrows count as inside.
  const QWidget* owner = edited;
  if (auto* parent = edited->parentWidget(); parent && qobject_cast<const QAbstractSpinBox*>(parent)) owner = parent;
  return target == owner || owner->isAncestorOf(target);
}

bool ZQEndEditingOnClickOutside::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  auto* target = qobject_cast<QWidget*>(watched);
  if (mouse->button() != Qt::LeftButton || !target) return false;
  // An unaccepted press travels on to the ancestors; they lie outside whenever the first
  // receiver did, and by then the focus is already gone.
  QWidget* edited = QApplication::focusWidget();
  if (!ZQFirstResponder::isTextInput(edited)) return false;
  // Presses on popups (completers, menus) belong to the editing.
  if (target->window()->windowFlags().testFlag(Qt::Popup)) return false;
  if (!isInside(target, edited)) edited->clearFocus();
  return false;
}
