#pragma once
// The banner a notification shows as inside the application's front window when the desktop
// has no notification service: title, subtitle and the optional action button at the window's
// top right; a click on it counts as a click on the notification. It goes after a few seconds.
#include <QFrame>
#include <QPointer>

#include "Platform/Notifications/UserNotificationCenter.h"

class QPushButton;

class ZQNotificationBanner : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 300;
  static constexpr int kMargin = 12;
  static constexpr int kShowMs = 5000;

  ZQNotificationBanner(QWidget* host, const zq::platform::UserNotification& notification,
                       zq::platform::UserNotificationCenter::Activate activate);

  // The centre's fall-back presenter: shows the banner over the front window, if there is one.
  static void present(const zq::platform::UserNotification& notification,
                      zq::platform::UserNotificationCenter::Activate activate);
  // The window a banner goes to: the active window, else the first visible top-level one.
  static QWidget* hostWindow();

  QPushButton* actionButton() const { return actionButton_; }
  void click(zq::platform::UserNotification::ActivationType type);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  zq::platform::UserNotificationCenter::Activate activate_;
  QPushButton* actionButton_ = nullptr;
};
