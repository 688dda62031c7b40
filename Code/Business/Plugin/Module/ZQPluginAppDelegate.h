#pragma once
// The plug-in app-delegate module: the plug-in manager's delegate, the listener of the
// reopen event, and the implementer of the plug-in module's global bus role.
#include <memory>
#include <string>

#include "Business/Plugin/Manager/ZQPluginManager.h"
#include "Business/Protocols/ZQPlayerAppEvent.h"
#include "Business/Protocols/ZQPluginInterface.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQWindowController;

class ZQPluginAppDelegate : public ZQObject,
                            public AppDelegateProtocol,
                            public ZQPluginInterface,
                            public ZQPlayerAppEvent,
                            public ZQPluginManagerDelegate,
                            public std::enable_shared_from_this<ZQPluginAppDelegate> {
 public:
  std::string TAG = "ZQPluginAppDelegate";

  std::string className() const override { return "ZQPluginAppDelegate"; }

  // Registers the module under "ZQPluginInterface" and "ZQPlayerAppEvent".
  void init() override;
  // Makes the module the delegate of the shared manager, whose creation reads the stored list.
  void applicationDidFinishLaunching() override;
  // The activation that comes with the launch only clears the launch flag.
  void applicationDidBecomeActive() override;

  // ZQPlayerAppEvent: shows the plug-in manager window again when there is one.
  void windowDidReopen() override;

  bool isBecomeActiveByLaunch() const { return isBecomeActiveByLaunch_; }
  const std::shared_ptr<ZQWindowController>& manageWindowController() const { return manageWindowController_; }

 private:
  bool isBecomeActiveByLaunch_ = false;
  // No plug-in manager window is built yet, so this stays empty.
  std::shared_ptr<ZQWindowController> manageWindowController_;
};
