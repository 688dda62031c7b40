#include "Business/Services/Analytics/QEventTracker.h"

#include <QCoreApplication>

#include "Business/Services/Common/ZQServiceSettings.h"
#include "Corvex/AppleEventTracker.h"

std::shared_ptr<Corvex::AppleEventTracker>& QEventTracker::tracker() {
  static std::shared_ptr<Corvex::AppleEventTracker> instance;
  return instance;
}

std::shared_ptr<ZQEventDelivery>& QEventTracker::delivery() {
  static std::shared_ptr<ZQEventDelivery> instance;
  return instance;
}

void QEventTracker::createInstance(const std::string& appChannel, const std::string& serverUrl, const std::string& key,
                                   ZQEventDelivery::Clock clock, ZQEventDelivery::Sender sender) {
  const std::string version = QCoreApplication::applicationVersion().toStdString();
  const std::string deviceId = ZQServiceSettings::deviceId();
  constexpr int kCount = 5;
  constexpr int kDebounce = 1000;
  tracker() = std::make_shared<Corvex::AppleEventTracker>(deviceId, version, appChannel, serverUrl, key, kCount, kDebounce);
  delivery() = std::make_shared<ZQEventDelivery>(ZQEventDelivery::Identity{deviceId, version, appChannel, serverUrl, key},
                                                 kCount, kDebounce, std::move(clock), std::move(sender));
}

void QEventTracker::addEvent(const std::string& ec, const std::string& ea, const std::string& ck1, const std::string& cv1) {
  if (!tracker()) return;
  tracker()->addEvent(ec, ea, ck1, cv1);
  if (delivery()) delivery()->addEvent(ec, ea, ck1, cv1);
}
