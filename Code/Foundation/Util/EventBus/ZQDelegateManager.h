#pragma once
// The process-wide event bus. Objects register under "<Protocol>" or "<Protocol>/<id>" and are
// found by whoever looks the key up; listeners are held weakly, so a freed object leaves by itself.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQDelegateManager {
 public:
  using Listener = std::shared_ptr<void>;

  // "<name>" for a global role, "<name>/<id>" for a per-window or per-key role.
  static std::string key(const char* protocolName, const std::optional<std::string>& id = std::nullopt);

  // Stores a weak reference to the listener, viewed as the protocol P, under P's key.
  template <class P>
  static void registerListener(const std::shared_ptr<P>& listener, const std::optional<std::string>& id = std::nullopt) {
    registerObject(std::static_pointer_cast<void>(listener), key(P::key, id));
  }

  // The live implementers of P under the key, as a snapshot; none before any registration.
  template <class P>
  static std::optional<std::vector<std::shared_ptr<P>>> delegates(const std::optional<std::string>& id = std::nullopt) {
    if (!hasTable()) return std::nullopt;
    std::vector<std::shared_ptr<P>> typed;
    for (auto& object : listeners(key(P::key, id))) typed.push_back(std::static_pointer_cast<P>(object));
    return typed;
  }

  // The first live implementer of P under the key, or null.
  template <class P>
  static std::shared_ptr<P> first(const std::optional<std::string>& id = std::nullopt) {
    auto all = delegates<P>(id);
    if (!all || all->empty()) return nullptr;
    return all->front();
  }

  // Calls the block with every live listener of P, in registration order, outside the lock.
  template <class P, class F>
  static void notify(const std::optional<std::string>& id, F&& block) {
    auto all = delegates<P>(id);
    if (!all) return;
    for (auto& listener : *all) block(*listener);
  }
  template <class P, class F>
  static void notify(F&& block) {
    notify<P>(std::nullopt, std::forward<F>(block));
  }

  // Locking operations.
  static void registerObject(const Listener& listener, const std::string& key);
  static std::vector<Listener> listeners(const std::string& key);
  // Runs the block under the bus lock; the lock is not recursive, so the block may only use
  // the unlocked bodies below.
  static void sync(const std::function<void()>& block);

  // Unlocked bodies, for use inside sync().
  static void addListener(const Listener& listener, const std::string& key);
  static std::vector<Listener> lookupListeners(const std::string& key);
  // Takes the listener out of the key's set; a key that does not exist is not created.
  static void removeListener(const Listener& listener, const std::string& key);
  // Removes every key that ends in "/<id>"; global keys and other ids stay.
  static void unregisterAll(const std::string& id);

  // Whether any registration has happened yet (the table only goes from absent to present).
  static bool hasTable();

  // Every key currently in the table (tests and diagnostics).
  static std::vector<std::string> keys();
};
