#pragma once
// The notification hub: posts the application's notifications on the desktop's notification
// centre and routes the centre's news over the bus, clicks by the notification's identifier.
// It keeps no state of its own; the bus holds its observers (weakly).
#include <memory>

#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Platform/Notifications/UserNotificationCenter.h"

class ZQSystemNotificationManager : public ZQSystemNotificationInterface,
                                    public zq::platform::UserNotificationCenterDelegate,
                                    public std::enable_shared_from_this<ZQSystemNotificationManager> {
 public:
  // Makes the hub and registers it under "ZQSystemNotificationInterface".
  static std::shared_ptr<ZQSystemNotificationManager> create();

  // "ZQSystemNotificationEvent/<identifier>"
  static std::string observerKey(const std::string& identifier);

  // ZQSystemNotificationInterface
  void show(const ZQUserNotification& notification,
            const std::shared_ptr<ZQSystemNotificationEvent>& observer = nullptr) override;
  void addObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer, const std::string& identifier) override;
  void removeObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer, const std::string& identifier) override;

  // The centre's delegate
  void didDeliverNotification(const ZQUserNotification& notification) override;
  void didActivateNotification(const ZQUserNotification& notification) override;
  bool shouldPresentNotification(const ZQUserNotification&) override { return true; }

 private:
  ZQSystemNotificationManager() = default;
};
