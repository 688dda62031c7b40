#pragma once
// The application's analytics tracker: one engine tracker per process, made by the first
// player window with the deployment's collector, and the batched delivery of its events.
#include <memory>
#include <string>

#include "Business/Services/Analytics/ZQEventDelivery.h"

namespace Corvex {
class AppleEventTracker;
}

class QEventTracker {
 public:
  QEventTracker() = delete;

  // The process's tracker (null before createInstance).
  static std::shared_ptr<Corvex::AppleEventTracker>& tracker();
  static std::shared_ptr<ZQEventDelivery>& delivery();

  // Makes the tracker with the device id, the bundle's version and the caller's channel,
  // collector and key, in batches of 5 events or after 1000 ms; replaces any before.
  static void createInstance(const std::string& appChannel, const std::string& serverUrl, const std::string& key,
                             ZQEventDelivery::Clock clock = {}, ZQEventDelivery::Sender sender = {});
  // One event with one custom key and value; skipped without a tracker. Main thread.
  static void addEvent(const std::string& ec, const std::string& ea, const std::string& ck1, const std::string& cv1);
};
