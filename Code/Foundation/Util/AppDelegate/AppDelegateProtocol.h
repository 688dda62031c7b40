#pragma once
// What an app-delegate module may answer. A callback with a result returns none when the module
// does not implement it, so the forwarding can tell "not implemented" from "no".
#include <optional>
#include <string>
#include <vector>

#include "Platform/Application/Application.h"

class AppDelegateProtocol {
 public:
  virtual ~AppDelegateProtocol() = default;
  // Runs right after creation; a module registers its bus roles here.
  virtual void init() {}
  virtual void applicationDidFinishLaunching() {}
  virtual std::optional<bool> applicationOpenFile(const std::string& path) { return std::nullopt; }
  // Several files opened together; a module that does not answer gets them one by one.
  virtual std::optional<bool> applicationOpenFiles(const std::vector<std::string>& paths) { return std::nullopt; }
  virtual std::optional<bool> applicationShouldHandleReopen(bool hasVisibleWindows) { return std::nullopt; }
  virtual void applicationWillTerminate() {}
  virtual std::optional<zq::platform::TerminateReply> applicationShouldTerminate() { return std::nullopt; }
  virtual std::optional<bool> applicationShouldTerminateAfterLastWindowClosed() { return std::nullopt; }
  virtual void applicationDidBecomeActive() {}
  virtual void applicationDidResignActive() {}
};
