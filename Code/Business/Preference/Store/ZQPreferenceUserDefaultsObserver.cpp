// The forwarder from the defaults store's change callbacks to the key's preference observers.
#include "Business/Preference/Store/ZQPreferenceUserDefaultsObserver.h"

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

ZQPreferenceUserDefaultsObserver& ZQPreferenceUserDefaultsObserver::shared() {
  // Never released: change callbacks may still arrive while the process ends.
  static auto* forwarder = new ZQPreferenceUserDefaultsObserver;
  return *forwarder;
}

void ZQPreferenceUserDefaultsObserver::observe(const std::string& key) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (lastValues_.count(key) != 0) return;
    lastValues_[key] = ZQPreference::defaults().object(key);
    generation = generation_;
  }
  ZQPreference::defaults().addObserver(key, [generation, key](const std::string&) {
    shared().storeDidChange(generation, key);
  });
}

void ZQPreferenceUserDefaultsObserver::reset() {
  std::lock_guard lock(mutex_);
  ++generation_;
  lastValues_.clear();
}

void ZQPreferenceUserDefaultsObserver::storeDidChange(std::uint64_t generation, const std::string& key) {
  // The store reports after the write, so the value read now is the newest one.
  std::optional<zq::platform::DefaultsValue> current = ZQPreference::defaults().object(key);
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;
    auto& last = lastValues_[key];
    if (last == current) return;
    last = current;
  }
  forward(key, current);
}

void ZQPreferenceUserDefaultsObserver::forward(const std::string& keyPath,
                                               const std::optional<zq::platform::DefaultsValue>& newValue) {
  if (keyPath.empty() || !newValue) return;
  ZQDelegateManager::notify<ZQPreferenceObserverProtocol>(
      keyPath, [&](ZQPreferenceObserverProtocol& observer) { observer.valueDidChange(*newValue, keyPath); });
}
