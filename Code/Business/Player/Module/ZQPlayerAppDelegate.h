#pragma once
// The player's app-delegate module: owns the open player windows (oldest first; the last is the
// current one), opens the first at launch, opens files in a window, shows the windows on a
// second launch, releases windows (their boxes hear boxWillAppTerminate, their bus keys go) and
// answers whether the application ends after its last window closed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Business/Protocols/ZQPlayerInterface.h"
#include "Foundation/UIKit/WindowController/ZQWindowControllerEvent.h"
#include "Foundation/Util/AppDelegate/AppDelegateProtocol.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQPlayerWindowController;

class ZQPlayerAppDelegate : public ZQObject,
                            public AppDelegateProtocol,
                            public ZQPlayerInterface,
                            public ZQWindowControllerEvent,
                            public std::enable_shared_from_this<ZQPlayerAppDelegate> {
 public:
  std::string TAG = "Leak";
  static constexpr const char* kPrefKeyOpenFileInNewWindow = "openFileInNewWindow";
  static constexpr const char* kPrefDockerShow = "dockerShow";
  static constexpr const char* kPrefCloseClearRecentFile = "closeClearRecentFile";

  ZQPlayerAppDelegate();
  ~ZQPlayerAppDelegate() override;
  std::string className() const override { return "ZQPlayerAppDelegate"; }

  // Registers the module under "ZQPlayerInterface" and "ZQWindowControllerEvent".
  void init() override;

  // AppDelegateProtocol
  void applicationDidFinishLaunching() override;
  std::optional<bool> applicationOpenFile(const std::string& path) override;
  std::optional<bool> applicationOpenFiles(const std::vector<std::string>& paths) override;
  std::optional<bool> applicationShouldHandleReopen(bool hasVisibleWindows) override;
  void applicationWillTerminate() override;
  std::optional<zq::platform::TerminateReply> applicationShouldTerminate() override;
  std::optional<bool> applicationShouldTerminateAfterLastWindowClosed() override;

  // ZQPlayerInterface
  void showPlayerWindow() override;
  std::shared_ptr<ZQWindowController> currentPlayerWindowController() override;
  std::shared_ptr<ZQWindowController> lastKeyPlayerWindowController() override;
  std::vector<std::shared_ptr<ZQWindowController>> playerWindowControllers() override;
  void createPlayerWindowIfNeeded() override;
  void releasePlayerWindow(const std::shared_ptr<ZQWindowController>& controller) override;
  void terminateAllBoxes() override;

  // ZQWindowControllerEvent
  void windowDidBecomeKey(QWidget* window) override;

  const std::vector<std::shared_ptr<ZQPlayerWindowController>>& windowControllerArray() const {
    return windowControllerArray_;
  }

  // Who hears that the last player window closed; by default the application adapter, when no
  // other window of the application is visible. Tests replace it.
  static void setLastWindowClosedReporter(std::function<void()> reporter);
  // Clears the recent-documents list; by default nothing keeps one. Tests replace it.
  static void setRecentDocumentsClearer(std::function<void()> clearer);

 private:
  void releaseAllWindows();
  // Files from outside: one window takes them all, the newest one kept as it is unless every
  // file asks for a new window.
  bool openFromOutside(const std::vector<std::string>& paths);
  void clearRecentDocumentsIfNeeded();
  void windowDidClose(const std::shared_ptr<ZQPlayerWindowController>& controller);

  std::shared_ptr<ZQPlayerWindowController> lastKeyPlayerWindowController_;
  std::vector<std::shared_ptr<ZQPlayerWindowController>> windowControllerArray_;
};
