#pragma once
// The module that makes the notification hub at start and, once launched, sets it as the
// delegate of the desktop's notification centre with the in-window banner as its fall-back.
#include <memory>

#include "Business/Services/Notification/ZQSystemNotificationManager.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQSystemNotificationAppDelegate : public ZQObject, public AppDelegateProtocol {
 public:
  static constexpr const char* TAG = "ZQSystemNotificationAppDelegate";
  ZQSystemNotificationAppDelegate();
  std::string className() const override { return "ZQSystemNotificationAppDelegate"; }
  void applicationDidFinishLaunching() override;

  const std::shared_ptr<ZQSystemNotificationManager>& manager() const { return manager_; }

 private:
  std::shared_ptr<ZQSystemNotificationManager> manager_;
};
