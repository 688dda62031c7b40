#pragma once
// The application delegate base: creates the app-delegate modules once per process and forwards
// every application callback to them in list order.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Util/Runtime/ZQClassRegistry.h"
#include "Platform/Application/Application.h"

class ZQAppDelegate : public ZQObject,
                      public zq::platform::ApplicationDelegate,
                      public std::enable_shared_from_this<ZQAppDelegate> {
 public:
  std::string TAG = "AppDelegate";

  ~ZQAppDelegate() override = default;
  // Registers the modules of moduleClassNames() once per process; call right after creation.
  virtual void init();
  virtual std::vector<std::string> moduleClassNames() const { return {}; }
  std::string className() const override { return "ZQAppDelegate"; }

  void applicationDidFinishLaunching() override;
  bool applicationOpenFile(const std::string& path) override;
  // One file goes the single-file way; several reach every module together.
  bool applicationOpenFiles(const std::vector<std::string>& paths) override;
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
  void applicationWillTerminate() override;
  zq::platform::TerminateReply applicationShouldTerminate() override;
  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationDidBecomeActive() override;
  void applicationDidResignActive() override;

 private:
  void logCallback(const char* literal) const;
};
