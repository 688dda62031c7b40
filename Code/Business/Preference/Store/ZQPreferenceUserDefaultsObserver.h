#pragma once
// The one forwarder between the defaults store and the preference observers: whatever path a
// key's value changed by, its observers hear of it here, once per change, with the value that
// change wrote.
#include <cstdint>
#include <set>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Defaults/UserDefaults.h"

class ZQPreferenceUserDefaultsObserver {
 public:
  static ZQPreferenceUserDefaultsObserver& shared();

  // Starts watching the key in the current store; a key already watched is not watched twice,
  // so repeated registrations do not multiply the news.
  void observe(const std::string& key);
  // Forgets every watched key (the store was replaced).
  void reset();

  // Tells the live observers of the key about its new value; none is dropped.
  static void forward(const std::string& keyPath, const std::optional<zq::platform::DefaultsValue>& newValue);

 private:
  ZQPreferenceUserDefaultsObserver() = default;
  void storeDidChange(std::uint64_t generation, const std::string& key, const zq::platform::DefaultsChange& change);

  std::mutex mutex_;
  // Bumped by reset(); news from a store observed under an older generation is ignored.
  std::uint64_t generation_ = 0;
  // Keys watched in the current store, each once: an observer hears each change once however
  // often observers registered for the key.
  std::set<std::string> watched_;
};
