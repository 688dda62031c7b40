#pragma once
// A desktop screen saver on the private session bus: answers Inhibit with a fresh cookie and
// UnInhibit, and writes each call into its journal. It runs on a thread of its own, because the
// player waits for its answers on the main thread.
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeScreenSaverObject;

class FakeScreenSaver {
 public:
  // The object path it answers at; desktops use either.
  explicit FakeScreenSaver(const char* path = "/org/freedesktop/ScreenSaver");
  ~FakeScreenSaver();

  // "Inhibit:<application>:<reason>=<cookie>" and "UnInhibit:<cookie>", in order.
  std::vector<std::string> heard() const;
  // While set, the call answers with an error instead.
  void refuseInhibit(bool refuse) { refuseInhibit_ = refuse; }
  void refuseUnInhibit(bool refuse) { refuseUnInhibit_ = refuse; }

 private:
  friend class FakeScreenSaverObject;
  void note(const std::string& line);

  mutable std::mutex mutex_;
  std::vector<std::string> heard_;
  std::atomic<bool> refuseInhibit_{false}, refuseUnInhibit_{false};
  std::string path_;
  std::string connectionName_;
  QThread thread_;
  FakeScreenSaverObject* object_ = nullptr;
};
