#pragma once
// The desktop's notification centre: posts notifications through org.freedesktop.Notifications
// on the session bus and reports their delivery and activation to one delegate. Where no session
// bus or no notification service answers, the notification goes to the fall-back presenter (an
// in-window banner of the application) and counts as delivered all the same, so nothing that
// waits for the delivery hangs.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Notifications/UserNotification.h"

namespace zq::platform {

class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  virtual void didDeliverNotification(const UserNotification& notification) {}
  virtual void didActivateNotification(const UserNotification& notification) {}
  virtual bool shouldPresentNotification(const UserNotification& notification) { return true; }
};

class UserNotificationCenter : public QObject {
  Q_OBJECT
 public:
  // The process's centre, on the main thread.
  static UserNotificationCenter& defaultCenter();

  // Held weakly; the centre tells only the latest delegate.
  void setDelegate(const std::shared_ptr<UserNotificationCenterDelegate>& delegate);

  // Posts the notification now; callable from any thread (the work runs on the main thread).
  void scheduleNotification(const UserNotification& notification);
  // Takes a delivered notification (same identifier) off the desktop and out of the list.
  void removeDeliveredNotification(const UserNotification& notification);
  std::vector<UserNotification> deliveredNotifications() const;

  // Shows a notification when no service answers; activate(type) reports the user's click.
  using Activate = std::function<void(UserNotification::ActivationType)>;
  using FallbackPresenter = std::function<void(const UserNotification&, Activate activate)>;
  void setFallbackPresenter(FallbackPresenter presenter);

  // How long a Notify call may take before the fall-back takes over.
  static constexpr int kCallTimeoutMs = 3000;

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  UserNotificationCenter();
  void post(const UserNotification& notification);
  void deliverFallback(const UserNotification& notification);
  void delivered(uint id, const UserNotification& notification);
  void activate(uint id, UserNotification::ActivationType type);
  void connectSignals();

  std::weak_ptr<UserNotificationCenterDelegate> delegate_;
  FallbackPresenter fallback_;
  // Delivered notifications by the id the service (or the fall-back) gave them, in post order.
  std::map<uint, UserNotification> delivered_;
  uint nextFallbackId_ = 0x80000000u;
  bool signalsConnected_ = false;
};

}  // namespace zq::platform
