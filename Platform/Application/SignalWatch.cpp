// The self-pipe behind SignalWatch.
#include "Platform/Application/SignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace zq::platform::detail {

namespace {

// The write end of the pipe each watched signal goes to; 0 or -1 for none (a write end is never 0:
// the read end made with it takes the lower number).
std::atomic<int> gPipeFor[NSIG] = {};

void onSignal(int signalNumber) {
  const int savedErrno = errno;
  const int fd = signalNumber > 0 && signalNumber < NSIG ? gPipeFor[signalNumber].load() : -1;
  const char byte = static_cast<char>(signalNumber);
  // Only async-signal-safe calls here; a full pipe already holds a pending request.
  if (fd > 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

void setAction(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

SignalWatch::SignalWatch(std::vector<int> numbers, std::function<void()> callback, void (*afterwards)(int))
    : signals_(std::move(numbers)), onSignal_(std::move(callback)), afterwards_(afterwards) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    qWarning("signal watch: cannot make the pipe");
    signals_.clear();
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    char bytes[64];
    bool any = false;
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) any = true;
    if (any && onSignal_) onSignal_();
  });
  for (const int signalNumber : signals_) {
    gPipeFor[signalNumber] = pipe_[1];
    setAction(signalNumber, onSignal);
  }
}

SignalWatch::~SignalWatch() {
  for (const int signalNumber : signals_) {
    setAction(signalNumber, afterwards_);
    gPipeFor[signalNumber] = -1;
  }
  notifier_.reset();
  for (const int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

}  // namespace zq::platform::detail
