#include "Foundation/Util/AppDelegate/ZQAppDelegate.h"

#include "Foundation/Util/AppDelegate/ZQAppDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

using zq::platform::TerminateReply;

namespace {

const std::vector<std::shared_ptr<AppDelegateProtocol>>& modules() {
  return ZQAppDelegateManager::shared().delegateArray();
}

// Every implementing module is called; the first one's answer counts.
template <class R, class Call>
R forwardFirstAnswer(R fallback, Call&& call) {
  std::optional<R> answer;
  for (const auto& module : modules()) {
    auto result = call(*module);
    if (result && !answer) answer = result;
  }
  return answer.value_or(fallback);
}

}  // namespace

void ZQAppDelegate::init() {
  const std::string token = std::string(__FILE__) + ":init():" + std::to_string(__LINE__);
  zq::platform::DispatchQueue::once(token, [this] {
    ZQAppDelegateManager::shared().registerClassNames(moduleClassNames());
  });
}

void ZQAppDelegate::logCallback(const char* literal) const { ZQLog::log(2, TAG, literal + className()); }

void ZQAppDelegate::applicationDidFinishLaunching() {
  logCallback("function check: applicationDidFinishLaunching(_:) in ");
  for (const auto& module : modules()) module->applicationDidFinishLaunching();
}

bool ZQAppDelegate::applicationOpenFile(const std::string& path) {
  logCallback("function check: application(_:openFile:) in ");
  return forwardFirstAnswer<bool>(false, [&](AppDelegateProtocol& m) { return m.applicationOpenFile(path); });
}

bool ZQAppDelegate::applicationOpenFiles(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return applicationOpenFile(paths.front());
  logCallback("function check: application(_:openFiles:) in ");
  std::optional<bool> first;
  for (const auto& module : modules()) {
    auto answer = module->applicationOpenFiles(paths);
    if (!answer) {
      // A module without the batch form still hears every file.
      for (const auto& path : paths) {
        auto single = module->applicationOpenFile(path);
        if (single && !answer) answer = single;
      }
    }
    if (answer && !first) first = answer;
  }
  return first.value_or(false);
}

bool ZQAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
  logCallback("function check: applicationShouldHandleReopen(_:hasVisibleWindows:) in ");
  return forwardFirstAnswer<bool>(
      false, [&](AppDelegateProtocol& m) { return m.applicationShouldHandleReopen(hasVisibleWindows); });
}

void ZQAppDelegate::applicationWillTerminate() {
  logCallback("function check: applicationWillTerminate(_:) in ");
  for (const auto& module : modules()) module->applicationWillTerminate();
}

TerminateReply ZQAppDelegate::applicationShouldTerminate() {
  logCallback("function check: applicationShouldTerminate(_:) in ");
  return forwardFirstAnswer<TerminateReply>(TerminateReply::terminateNow,
                                            [](AppDelegateProtocol& m) { return m.applicationShouldTerminate(); });
}

bool ZQAppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  logCallback("function check: applicationShouldTerminateAfterLastWindowClosed(_:) in ");
  return forwardFirstAnswer<bool>(
      false, [](AppDelegateProtocol& m) { return m.applicationShouldTerminateAfterLastWindowClosed(); });
}

void ZQAppDelegate::applicationDidBecomeActive() {
  logCallback("function check: applicationDidBecomeActive(_:) in ");
  for (const auto& module : modules()) module->applicationDidBecomeActive();
}

void ZQAppDelegate::applicationDidResignActive() {
  logCallback("function check: applicationDidResignActive(_:) in ");
  for (const auto& module : modules()) module->applicationDidResignActive();
}
