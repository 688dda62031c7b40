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
    if (!watched_.insert(key).second) return;
    generation = generation_;
  }
  // News of writes made before the watch began, still on its way, is not news to the watch.
  const std::uint64_t since = ZQPreference::defaults().writeCount();
  ZQPreference::defaults().addChangeObserver(
      key, [generation, since, key](const std::string&, const zq::platform::DefaultsChange& change) {
        if (change.sequence <= since) return;
        shared().storeDidChange(generation, key, change);
      });
}

void ZQPreferenceUserDefaultsObserver::reset() {
  std::lock_guard lock(mutex_);
  ++generation_;
  watched_.clear();
}

void ZQPreferenceUserDefaultsObserver::storeDidChange(std::uint64_t generation, const std::string& key,
                                                      const zq::platform::DefaultsChange& change) {
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;
  }
  // Each write is judged on its own values, so B then A written before the news runs are two
  // changes, while a write of the value already there is none.
  if (change.oldValue == change.newValue) return;
  forward(key, change.newValue);
}

void ZQPreferenceUserDefaultsObserver::forward(const std::string& keyPath,
                                               const std::optional<zq::platform::DefaultsValue>& newValue) {
  if (keyPath.empty() || !newValue) return;
  ZQDelegateManager::notify<ZQPreferenceObserverProtocol>(
      keyPath, [&](ZQPreferenceObserverProtocol& observer) { observer.valueDidChange(*newValue, keyPath); });
}
