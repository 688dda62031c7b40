#pragma once
// News of the application's desktop notifications. Under "ZQSystemNotificationEvent": every
// delivered notification, and the clicks of notifications without identifier. Under
// "ZQSystemNotificationEvent/<identifier>": the clicks of notifications with that identifier.
#include "Platform/Notifications/UserNotification.h"

using ZQUserNotification = zq::platform::UserNotification;

class ZQSystemNotificationEvent {
 public:
  static constexpr const char* key = "ZQSystemNotificationEvent";
  virtual ~ZQSystemNotificationEvent() = default;

  // The desktop has shown the notification.
  virtual void onNotificationShow(const ZQUserNotification& notification) {}
  // The user clicked the notification or its action button (see activationType).
  virtual void onNotificationClick(const ZQUserNotification& notification) {}
};
