#include "Foundation/Util/EventBus/ZQDelegateManager.h"

#include <mutex>
#include <unordered_map>

namespace {

// One weak, duplicate-free set per key; a vector keeps registration order for delivery.
using WeakSet = std::vector<std::weak_ptr<void>>;

struct BusState {
  std::mutex lock;
  std::unordered_map<std::string, WeakSet> table;
  std::atomic<bool> present{false};
};

BusState& state() {
  static BusState* s = new BusState;  // never destroyed: listeners may leave during static teardown
  return *s;
}

bool sameObject(const std::weak_ptr<void>& a, const std::shared_ptr<void>& b) {
  return !a.owner_before(b) && !b.owner_before(a) && a.lock().get() == b.get();
}

}  // namespace

std::string ZQDelegateManager::key(const char* protocolName, const std::optional<std::string>& id) {
  std::string k(protocolName);
  if (id) {
    k += '/';
    k += *id;
  }
  return k;
}

void ZQDelegateManager::registerObject(const Listener& listener, const std::string& key) {
  std::lock_guard<std::mutex> guard(state().lock);
  addListener(listener, key);
}

std::vector<ZQDelegateManager::Listener> ZQDelegateManager::listeners(const std::string& key) {
  std::lock_guard<std::mutex> guard(state().lock);
  return lookupListeners(key);
}

void ZQDelegateManager::sync(const std::function<void()>& block) {
  std::lock_guard<std::mutex> guard(state().lock);
  block();
}

void ZQDelegateManager::addListener(const Listener& listener, const std::string& key) {
  if (!listener) return;
  auto& s = state();
  WeakSet& set = s.table[key];
  // Drop freed entries while we are here so a long-lived key does not grow without bound.
  std::erase_if(set, [](const std::weak_ptr<void>& w) { return w.expired(); });
  for (const auto& existing : set) {
    if (sameObject(existing, listener)) {
      s.present.store(true, std::memory_order_release);
      return;
    }
  }
  set.emplace_back(listener);
  s.present.store(true, std::memory_order_release);
}

std::vector<ZQDelegateManager::Listener> ZQDelegateManager::lookupListeners(const std::string& key) {
  std::vector<Listener> live;
  auto& table = state().table;
  auto it = table.find(key);
  if (it == table.end()) return live;
  live.reserve(it->second.size());
  for (const auto& weak : it->second) {
    if (auto strong = weak.lock()) live.push_back(std::move(strong));
  }
  return live;
}

void ZQDelegateManager::removeListener(const Listener& listener, const std::string& key) {
  if (!listener) return;
  auto& table = state().table;
  auto it = table.find(key);
  if (it == table.end()) return;
  std::erase_if(it->second, [&](const std::weak_ptr<void>& w) { return w.expired() || sameObject(w, listener); });
}

void ZQDelegateManager::unregisterAll(const std::string& id) {
  const std::string suffix = "/" + id;
  auto& table = state().table;
  for (auto it = table.begin(); it != table.end();) {
    const std::string& k = it->first;
    if (k.size() >= suffix.size() && k.compare(k.size() - suffix.size(), suffix.size(), suffix) == 0)
      it = table.erase(it);
    else
      ++it;
  }
}

bool ZQDelegateManager::hasTable() { return state().present.load(std::memory_order_acquire); }

std::vector<std::string> ZQDelegateManager::keys() {
  std::lock_guard<std::mutex> guard(state().lock);
  std::vector<std::string> out;
  for (const auto& [k, v] : state().table) out.push_back(k);
  return out;
}
