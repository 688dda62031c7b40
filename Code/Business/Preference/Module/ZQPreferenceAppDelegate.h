#pragma once
// The preferences' app-delegate module: launch defaults and checks, the preference window's
// owner, and the registrar of ZQPreferenceEvent listeners.
#include <memory>
#include <string>

#include "Business/Preference/Module/ZQPreferenceInterface.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQWindowController;
class ZQPreferenceKeyBridge;

class ZQPreferenceAppDelegate : public ZQObject,
                                public AppDelegateProtocol,
                                public ZQPreferenceInterface,
                                public std::enable_shared_from_this<ZQPreferenceAppDelegate> {
 public:
  std::string TAG = "ZQPreferenceAppDelegate";

  ZQPreferenceAppDelegate();
  ~ZQPreferenceAppDelegate() override;
  std::string className() const override { return "ZQPreferenceAppDelegate"; }

  // Registers the module as the listener of "ZQPreferenceInterface".
  void init() override;
  void applicationDidFinishLaunching() override;

  void showPreferenceWindow() override;
  void closePreferenceWindow() override;
  void addEventObserver(const std::shared_ptr<ZQPreferenceEvent>& observer) override;

  const std::shared_ptr<ZQWindowController>& preferenceController() const { return preferenceController_; }

 private:
  std::shared_ptr<ZQWindowController> preferenceController_;
  // Ctrl+, from every window; made at launch.
  std::unique_ptr<ZQPreferenceKeyBridge> keyBridge_;
};
