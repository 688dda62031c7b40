// Notices and confirmations on QMessageBox.
#include "Foundation/UIKit/Alert/ZQAlert.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <algorithm>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
const char* kConfirmProperty = "zqConfirmButton";
constexpr qsizetype kMaxAlertCharacters = 600;
constexpr qsizetype kUnbrokenRun = 160;
}

QString ZQAlert::boundedText(const QString& text) {
  QString shown = text;
  if (shown.size() > kMaxAlertCharacters) {
    const qsizetype half = kMaxAlertCharacters / 2;
    shown = shown.left(half) + QChar(0x2026) + shown.right(half);
  }
  QString out;
  out.reserve(shown.size() + shown.size() / kUnbrokenRun);
  qsizetype run = 0;
  for (const QChar c : shown) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kUnbrokenRun && !c.isLowSurrogate()) {
      out += QChar(0x200B);  // a place to break the line
      run = 1;
    }
    out += c;
  }
  return out;
}

QString ZQAlert::defaultTitle(ZQAlertStyle style) {
  switch (style) {
    case ZQAlertStyle::warning: return ZQUIKitStyle::localized("foundation.alert.warning", "警告");
    case ZQAlertStyle::informational: return ZQUIKitStyle::localized("foundation.alert.tip", "提示");
    case ZQAlertStyle::critical: return ZQUIKitStyle::localized("foundation.alert.error", "错误");
  }
  return QString();
}

QString ZQAlert::confirmTitle() { return ZQUIKitStyle::localized("foundation.alert.confirm", "确认"); }
QString ZQAlert::cancelTitle() { return ZQUIKitStyle::localized("foundation.alert.cancel", "取消"); }

QWidget* ZQAlert::hostWindow() {
  const auto canHost = [](QWidget* w) {
    if (!w || !w->isVisible()) return false;
    const Qt::WindowType type = w->window()->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
  };
  if (QWidget* modal = QApplication::activeModalWidget(); canHost(modal)) return modal->window();
  if (QWidget* active = QApplication::activeWindow(); canHost(active)) return active->window();
  if (QWidget* focus = QApplication::focusWidget(); canHost(focus)) return focus->window();
  // With no window active, one kept above the others would hide a parentless alert.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (canHost(top) && (top->windowFlags() & Qt::WindowStaysOnTopHint)) return top;
  return nullptr;
}

void ZQAlert::attach(QMessageBox& box, QWidget* window) {
  if (!window) return;
  // A transient child of the window: the window manager keeps it above that window, even one kept on top.
  box.setParent(window->window(), box.windowFlags() | Qt::Dialog);
}

namespace {

// The window's title names the program, and the box is wide enough for a desktop's title bar to show it
// whole (a narrow box got "Quorve…ForMac"). Called last: the box rebuilds its layout as its texts are set.
void nameWindow(QMessageBox& box) {
  const QString name = ZQUIKitStyle::localized("menu.app.title", "QuorvelPlayer");
  box.setWindowTitle(name);
  QFont bold = box.font();
  bold.setBold(true);
  const int width = std::max(320, QFontMetrics(bold).horizontalAdvance(name) + 160);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

std::unique_ptr<QMessageBox> ZQAlert::makeNotice(const std::optional<QString>& title, const QString& message,
                                                 ZQAlertStyle style) {
  auto box = std::make_unique<QMessageBox>();
  box->setText(boundedText(title ? *title : defaultTitle(style)));
  box->setInformativeText(boundedText(message));
  switch (style) {
    case ZQAlertStyle::warning: box->setIcon(QMessageBox::Warning); break;
    case ZQAlertStyle::informational: box->setIcon(QMessageBox::Information); break;
    case ZQAlertStyle::critical: box->setIcon(QMessageBox::Critical); break;
  }
  box->setStandardButtons(QMessageBox::Ok);
  nameWindow(*box);
  return box;
}

std::unique_ptr<QMessageBox> ZQAlert::makeConfirmation(const std::optional<QString>& title,
                                                       const std::optional<QString>& message) {
  auto box = std::make_unique<QMessageBox>();
  box->setText(boundedText(title.value_or(QString())));
  box->setInformativeText(boundedText(message.value_or(QString())));
  QPushButton* confirm = box->addButton(confirmTitle(), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(cancelTitle(), QMessageBox::RejectRole);
  box->setDefaultButton(confirm);
  box->setEscapeButton(cancel);
  box->setProperty(kConfirmProperty, QVariant::fromValue(static_cast<QObject*>(confirm)));
  nameWindow(*box);
  return box;
}

bool ZQAlert::isConfirmed(const QMessageBox& box) {
  QObject* confirm = box.property(kConfirmProperty).value<QObject*>();
  return confirm && box.clickedButton() == confirm;
}

void ZQAlert::show(const std::optional<QString>& title, const QString& message, ZQAlertStyle style) {
  auto box = makeNotice(title, message, style);
  attach(*box, hostWindow());
  QPointer<QMessageBox> alive(box.get());
  box->exec();
  // A window closed meanwhile took its alert with it.
  if (!alive) (void)box.release();
}

QMessageBox* ZQAlert::showForWindow(QWidget* window, const std::optional<QString>& title, const QString& message,
                                   ZQAlertStyle style) {
  QMessageBox* box = makeNotice(title, message, style).release();
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (window) {
    // A child of the window: it stays over it, moves with it and goes when it closes.
    attach(*box, window);
    box->setWindowModality(Qt::WindowModal);
  }
  box->open();
  return box;
}

void ZQAlert::confirm(const std::optional<QString>& title, const std::optional<QString>& message,
                      const std::function<void(bool)>& completion) {
  auto box = makeConfirmation(title, message);
  attach(*box, hostWindow());
  QPointer<QMessageBox> alive(box.get());
  box->exec();
  bool answer = false;
  if (alive) {
    answer = isConfirmed(*box);
    box.reset();
  } else {
    (void)box.release();  // its window closed and took it along: nothing was confirmed
  }
  if (completion) completion(answer);
}
