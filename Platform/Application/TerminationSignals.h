#pragma once
// SIGTERM and SIGINT as a call on the main loop: the handler only writes a byte to a pipe,
// which a socket notifier reads.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zq::platform::detail {

class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals();

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zq::platform::detail
