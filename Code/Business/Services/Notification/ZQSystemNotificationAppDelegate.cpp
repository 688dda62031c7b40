#include "Business/Services/Notification/ZQSystemNotificationAppDelegate.h"

#include "Business/Services/Notification/ZQNotificationBanner.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQSystemNotificationAppDelegate::ZQSystemNotificationAppDelegate() : manager_(ZQSystemNotificationManager::create()) {}

void ZQSystemNotificationAppDelegate::applicationDidFinishLaunching() {
  ZQLog::log(2, TAG, "function check: applicationDidFinishLaunching(_:)");
  auto& center = zq::platform::UserNotificationCenter::defaultCenter();
  center.setFallbackPresenter(ZQNotificationBanner::present);
  center.setDelegate(manager_);
}
