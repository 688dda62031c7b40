// Notices and confirmations on QMessageBox.
#include "Foundation/UIKit/Alert/ZQAlert.h"

#include <QMessageBox>
#include <QPushButton>

#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
const char* kConfirmProperty = "zqConfirmButton";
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

std::unique_ptr<QMessageBox> ZQAlert::makeNotice(const std::optional<QString>& title, const QString& message,
                                                 ZQAlertStyle style) {
  auto box = std::make_unique<QMessageBox>();
  box->setText(title ? *title : defaultTitle(style));
  box->setInformativeText(message);
  switch (style) {
    case ZQAlertStyle::warning: box->setIcon(QMessageBox::Warning); break;
    case ZQAlertStyle::informational: box->setIcon(QMessageBox::Information); break;
    case ZQAlertStyle::critical: box->setIcon(QMessageBox::Critical); break;
  }
  box->setStandardButtons(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QMessageBox> ZQAlert::makeConfirmation(const std::optional<QString>& title,
                                                       const std::optional<QString>& message) {
  auto box = std::make_unique<QMessageBox>();
  box->setText(title.value_or(QString()));
  box->setInformativeText(message.value_or(QString()));
  QPushButton* confirm = box->addButton(confirmTitle(), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(cancelTitle(), QMessageBox::RejectRole);
  box->setDefaultButton(confirm);
  box->setEscapeButton(cancel);
  box->setProperty(kConfirmProperty, QVariant::fromValue(static_cast<QObject*>(confirm)));
  return box;
}

bool ZQAlert::isConfirmed(const QMessageBox& box) {
  QObject* confirm = box.property(kConfirmProperty).value<QObject*>();
  return confirm && box.clickedButton() == confirm;
}

void ZQAlert::show(const std::optional<QString>& title, const QString& message, ZQAlertStyle style) {
  auto box = makeNotice(title, message, style);
  box->exec();
}

QMessageBox* ZQAlert::showForWindow(QWidget* window, const std::optional<QString>& title, const QString& message,
                                   ZQAlertStyle style) {
  QMessageBox* box = makeNotice(title, message, style).release();
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (window) {
    // A child of the window: it stays over it, moves with it and goes when it closes.
    box->setParent(window->window(), box->windowFlags() | Qt::Dialog);
    box->setWindowModality(Qt::WindowModal);
  }
  box->open();
  return box;
}

void ZQAlert::confirm(const std::optional<QString>& title, const std::optional<QString>& message,
                      const std::function<void(bool)>& completion) {
  auto box = makeConfirmation(title, message);
  box->exec();
  const bool answer = isConfirmed(*box);
  box.reset();
  if (completion) completion(answer);
}
