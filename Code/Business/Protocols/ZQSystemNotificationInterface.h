#pragma once
// The notification hub, under the global key "ZQSystemNotificationInterface". A sender builds a
// ZQUserNotification (identifier, title, subtitle, optional action button) and hands it over:
//
//   ZQDelegateManager::notify<ZQSystemNotificationInterface>([&](auto& hub) { hub.show(n, self); });
//
// Clicks come back as ZQSystemNotificationEvent::onNotificationClick to the observers of the
// notification's identifier. Without a desktop notification service the notification shows as
// a banner inside the application and is delivered and clickable all the same.
#include <memory>
#include <string>

#include "Business/Protocols/ZQSystemNotificationEvent.h"

class ZQSystemNotificationInterface {
 public:
  static constexpr const char* key = "ZQSystemNotificationInterface";
  virtual ~ZQSystemNotificationInterface() = default;

  // Registers the observer (when given) for the notification's identifier, then posts it.
  // A notification posted with an observer must carry an identifier.
  virtual void show(const ZQUserNotification& notification,
                    const std::shared_ptr<ZQSystemNotificationEvent>& observer = nullptr) = 0;
  // The observer hears the clicks of notifications with this identifier from now on.
  virtual void addObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer, const std::string& identifier) = 0;
  // The observer no longer hears them; nothing else changes.
  virtual void removeObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer,
                              const std::string& identifier) = 0;
};
