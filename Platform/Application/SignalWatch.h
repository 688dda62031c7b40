#pragma once
// Signals as a call on the main loop: the handler only writes a byte to a pipe of the watch, which a
// socket notifier reads. Serves the termination signals and the test switch's report request.
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace zq::platform::detail {

class SignalWatch {
 public:
  // Handles the signals numbered from now on; when the watch goes, they take the action `afterwards`
  // (SIG_DFL, or SIG_IGN for one that must no longer end the process).
  SignalWatch(std::vector<int> numbers, std::function<void()> onSignal, void (*afterwards)(int) = SIG_DFL);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  std::vector<int> signals_;
  std::function<void()> onSignal_;
  void (*afterwards_)(int);
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zq::platform::detail
