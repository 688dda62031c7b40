#pragma once
// The application adapter: owns the Qt application object and turns the Qt life cycle, the
// command line, a second launch, Quit, session end and SIGTERM/SIGINT into delegate callbacks.
#include <memory>
#include <string>
#include <vector>

namespace zq::platform {

enum class TerminateReply { terminateNow, terminateCancel, terminateLater };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() {}
  virtual bool applicationOpenFile(const std::string& path) { return false; }
  // The files of one launch or one forwarded launch, together and in order; by default one
  // applicationOpenFile each.
  virtual bool applicationOpenFiles(const std::vector<std::string>& paths) {
    bool opened = false;
    for (const auto& path : paths) opened = applicationOpenFile(path) || opened;
    return opened;
  }
  virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) { return false; }
  virtual void applicationWillTerminate() {}
  virtual TerminateReply applicationShouldTerminate() { return TerminateReply::terminateNow; }
  virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
  virtual void applicationDidBecomeActive() {}
  virtual void applicationDidResignActive() {}
};

class Application {
 public:
  // Creates the one Qt application object of the process (call first in main()).
  static Application& create(int& argc, char** argv);
  static Application& shared();

  // The delegate is held weakly; the caller keeps it alive.
  void setDelegate(ApplicationDelegate* delegate);
  ApplicationDelegate* delegate() const;

  // Runs the main loop. When another instance already runs, forwards the command line's files
  // (or a reopen request) to it and returns 0 at once. Else: open-file for each command-line
  // file, then finished launching on the first loop turn, then the loop.
  int run();

  // One terminate request (Quit, session end, SIGTERM/SIGINT): asks shouldTerminate;
  // terminateNow calls willTerminate and quits the loop; terminateLater waits for reply().
  void terminate();
  void replyToApplicationShouldTerminate(bool shouldTerminate);

  // Windows report here when the last visible top-level window closed.
  void lastWindowClosed();
  bool hasVisibleWindows() const;

 private:
  Application(int& argc, char** argv);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zq::platform
