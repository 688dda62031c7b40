// The preference store: veto-checked writes, observer registration and the store it sits on.
#include "Business/Preference/Store/ZQPreference.h"

#include <atomic>
#include <optional>

#include "Business/Preference/Store/ZQPreferenceUserDefaultsObserver.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {
std::atomic<zq::platform::UserDefaults*> gStore{nullptr};
}  // namespace

zq::platform::UserDefaults& ZQPreference::defaults() {
  zq::platform::UserDefaults* store = gStore.load(std::memory_order_acquire);
  if (store) return *store;
  zq::platform::UserDefaults* standard = &zq::platform::UserDefaults::standard();
  zq::platform::UserDefaults* expected = nullptr;
  gStore.compare_exchange_strong(expected, standard, std::memory_order_acq_rel);
  return *gStore.load(std::memory_order_acquire);
}

void ZQPreference::useDefaults(zq::platform::UserDefaults* store) {
  // Null: the standard store, fetched again on next use.
  gStore.store(store, std::memory_order_release);
  ZQPreferenceUserDefaultsObserver::shared().reset();
}

std::string ZQPreference::observerBusKey(const std::string& key) {
  return ZQDelegateManager::key(ZQPreferenceObserverProtocol::key, key);
}

namespace {

bool observersAllow(const zq::platform::DefaultsValue& value, const std::string& key) {
  auto observers = ZQDelegateManager::delegates<ZQPreferenceObserverProtocol>(key);
  if (!observers) return true;
  bool allowed = true;
  // Every observer is asked, also after a refusal: each may want to react to the attempt.
  for (const auto& observer : *observers) {
    if (auto answer = observer->valueShouldChanged(value, key)) allowed = allowed && *answer;
  }
  return allowed;
}

}  // namespace

void ZQPreference::setValue(const zq::platform::DefaultsValue& value, const std::string& key) {
  if (observersAllow(value, key)) defaults().set(key, value);
}

void ZQPreference::setValues(const std::vector<std::pair<std::string, zq::platform::DefaultsValue>>& values) {
  std::vector<std::pair<std::string, std::optional<zq::platform::DefaultsValue>>> writes;
  writes.reserve(values.size());
  for (const auto& [key, value] : values) {
    if (observersAllow(value, key)) writes.emplace_back(key, value);
  }
  defaults().apply(writes);
}

void ZQPreference::addObserver(const std::shared_ptr<ZQPreferenceObserverProtocol>& observer,
                               const std::string& key) {
  if (observer) {
    const std::string busKey = observerBusKey(key);
    ZQDelegateManager::sync([&] { ZQDelegateManager::addListener(std::static_pointer_cast<void>(observer), busKey); });
  }
  ZQPreferenceUserDefaultsObserver::shared().observe(key);
}
