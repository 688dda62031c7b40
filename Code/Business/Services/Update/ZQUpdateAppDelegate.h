#pragma once
// The what's-new module: hears the review flag from the preferences and shows the what's-new
// window once per user, for the one version it describes, while the flag is on. It also puts
// the online-version check on the bus for the preferences' launch step.
#include <memory>
#include <string>

#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQUpdateAppDelegate : public ZQObject,
                            public AppDelegateProtocol,
                            public ZQPreferenceEvent,
                            public std::enable_shared_from_this<ZQUpdateAppDelegate> {
 public:
  static constexpr const char* TAG = "ZQUpdateAppDelegate";
  static constexpr const char* kWhatsNewVersion = "2.100";
  const std::string key = "ZQUpdateAppDelegate";

  std::string className() const override { return "ZQUpdateAppDelegate"; }
  void init() override;
  // ZQPreferenceEvent
  void onUpdateEndWithEnable(bool enable) override;

  const std::shared_ptr<ZQWindowController>& windowController() const { return windowController_; }
  std::string shownFlagKey() const { return key + kWhatsNewVersion; }

 private:
  std::shared_ptr<ZQWindowController> windowController_;
};
