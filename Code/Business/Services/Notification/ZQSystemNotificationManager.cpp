#include "Business/Services/Notification/ZQSystemNotificationManager.h"

#include "Foundation/Util/EventBus/ZQDelegateManager.h"

using zq::platform::UserNotificationCenter;

std::shared_ptr<ZQSystemNotificationManager> ZQSystemNotificationManager::create() {
  std::shared_ptr<ZQSystemNotificationManager> hub(new ZQSystemNotificationManager);
  const auto role = std::static_pointer_cast<ZQSystemNotificationInterface>(hub);
  const std::string busKey = ZQDelegateManager::key(ZQSystemNotificationInterface::key);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(role), busKey); });
  return hub;
}

std::string ZQSystemNotificationManager::observerKey(const std::string& identifier) {
  return ZQDelegateManager::key(ZQSystemNotificationEvent::key, identifier);
}

void ZQSystemNotificationManager::show(const ZQUserNotification& notification,
                                       const std::shared_ptr<ZQSystemNotificationEvent>& observer) {
  if (observer && notification.identifier) addObserver(observer, *notification.identifier);
  UserNotificationCenter::defaultCenter().scheduleNotification(notification);
}

void ZQSystemNotificationManager::addObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer,
                                              const std::string& identifier) {
  if (!observer) return;
  const std::string busKey = observerKey(identifier);
  ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(observer), busKey); });
}

void ZQSystemNotificationManager::removeObserver(const std::shared_ptr<ZQSystemNotificationEvent>& observer,
                                                 const std::string& identifier) {
  if (!observer) return;
  const std::string busKey = observerKey(identifier);
  ZQDelegateManager::sync([&] { ZQDelegateManager::removeListener(std::static_pointer_cast<void>(observer), busKey); });
}

void ZQSystemNotificationManager::didDeliverNotification(const ZQUserNotification& notification) {
  ZQDelegateManager::notify<ZQSystemNotificationEvent>(
      [&](ZQSystemNotificationEvent& listener) { listener.onNotificationShow(notification); });
}

void ZQSystemNotificationManager::didActivateNotification(const ZQUserNotification& notification) {
  UserNotificationCenter::defaultCenter().removeDeliveredNotification(notification);
  ZQDelegateManager::notify<ZQSystemNotificationEvent>(notification.identifier, [&](ZQSystemNotificationEvent& listener) {
    listener.onNotificationClick(notification);
  });
}
