#pragma once
// Delivers analytics events to the collector in batches: a batch goes as soon as `count` events
// wait, and otherwise once `debounce` ms have passed since the last event. Each batch is one
// POST of a JSON object to the collector's address. Delivery failures stay here: the batch is
// dropped, nothing is reported.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ZQEventDelivery : public QObject {
 public:
  struct Identity {
    std::string deviceId, appVersion, appChannel, serverUrl, key;
  };
  using Clock = std::function<std::int64_t()>;  // ms
  using Sender = std::function<void(const std::string& url, const QByteArray& body)>;

  ZQEventDelivery(Identity identity, int count, int debounceMs, Clock clock = {}, Sender sender = {});

  // Queues one event; may send a batch now.
  void addEvent(const std::string& ec, const std::string& ea, const std::string& ck1, const std::string& cv1);
  // Sends the waiting events when the debounce time has passed since the last one.
  void poll();
  std::size_t waiting() const { return pending_.size(); }
  // The JSON body of a batch.
  nlohmann::json batchBody(const std::vector<nlohmann::json>& events) const;

  // Whether the collector's address may receive events at all: an http or https address.
  static bool acceptsServer(const std::string& url);

 private:
  void flush();

  Identity identity_;
  int count_;
  int debounceMs_;
  Clock clock_;
  Sender sender_;
  std::vector<nlohmann::json> pending_;
  std::int64_t lastAdd_ = 0;
  QTimer timer_;
};
