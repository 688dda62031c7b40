// Test helper: runs the application adapter with a delegate that prints every callback and
// takes commands on stdin (what to answer, terminate, show or hide a window).
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <string>

#include "Platform/Application/Application.h"

using namespace zq::platform;

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class ProbeDelegate : public ApplicationDelegate {
 public:
  TerminateReply terminateReply = TerminateReply::terminateNow;
  bool terminateAfterLastWindow = false;

  void applicationDidFinishLaunching() override { say("didFinishLaunching"); }
  bool applicationOpenFile(const std::string& path) override {
    say("openFile " + path);
    return true;
  }
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override {
    say(std::string("reopen ") + (hasVisibleWindows ? "1" : "0"));
    return true;
  }
  void applicationWillTerminate() override { say("willTerminate"); }
  TerminateReply applicationShouldTerminate() override {
    say("shouldTerminate");
    return terminateReply;
  }
  bool applicationShouldTerminateAfterLastWindowClosed() override {
    say("shouldTerminateAfterLastWindowClosed");
    return terminateAfterLastWindow;
  }
  void applicationDidBecomeActive() override { say("didBecomeActive"); }
  void applicationDidResignActive() override { say("didResignActive"); }
};

}  // namespace

int main(int argc, char** argv) {
  auto& app = Application::create(argc, argv);
  ProbeDelegate delegate;
  app.setDelegate(&delegate);
  QWidget window;
  window.resize(200, 100);

  std::string pending;
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    char chunk[256];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      commands.setEnabled(false);
      return;
    }
    pending.append(chunk, static_cast<std::size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (command == "reply now") delegate.terminateReply = TerminateReply::terminateNow;
      if (command == "reply cancel") delegate.terminateReply = TerminateReply::terminateCancel;
      if (command == "reply later") delegate.terminateReply = TerminateReply::terminateLater;
      if (command == "answer yes") app.replyToApplicationShouldTerminate(true);
      if (command == "answer no") app.replyToApplicationShouldTerminate(false);
      if (command == "terminate") app.terminate();
      if (command == "lastWindowClosed yes" || command == "lastWindowClosed no") {
        delegate.terminateAfterLastWindow = command.ends_with("yes");
        app.lastWindowClosed();
      }
      if (command == "show") {
        window.show();
        window.activateWindow();
      }
      say("ack " + command);
    }
  });
  const int code = app.run();
  say("exit " + std::to_string(code));
  return code;
}
