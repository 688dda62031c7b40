#pragma once
// A desktop notification service on the private session bus, on a thread and connection of its
// own: answers Notify with fresh ids and CloseNotification, keeps a journal of both, and sends
// ActionInvoked when the test clicks one of its notifications.
#include <QThread>
#include <QVariantMap>
#include <mutex>
#include <string>
#include <vector>

class FakeNotificationServerObject;

class FakeNotificationServer {
 public:
  struct Posted {
    unsigned id = 0;
    std::string appName, summary, body;
    std::vector<std::string> actions;
  };

  FakeNotificationServer();
  ~FakeNotificationServer();

  std::vector<Posted> posted() const;
  std::vector<unsigned> closed() const;
  // The user clicks the banner ("default") or the action button ("action").
  void invoke(unsigned id, const std::string& actionKey);

 private:
  friend class FakeNotificationServerObject;
  mutable std::mutex mutex_;
  std::vector<Posted> posted_;
  std::vector<unsigned> closed_;
  std::string connectionName_;
  QThread thread_;
  FakeNotificationServerObject* object_ = nullptr;
};
