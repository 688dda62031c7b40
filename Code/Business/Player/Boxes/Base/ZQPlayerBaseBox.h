#pragma once
// Base of every box: the window id, the creating manager and the window's layer stack (both
// weak), and the log tag made from the class name.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Business/Player/Boxes/Base/ZQPlayerBoxProtocol.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Runtime/ZQClassRegistry.h"

class ZQPlayerBoxManager;
class ZQPlayerUIManager;

class ZQPlayerBaseBox : public ZQObject,
                        public ZQPlayerBoxProtocol,
                        public std::enable_shared_from_this<ZQPlayerBaseBox> {
 public:
  ZQPlayerBaseBox() = default;
  ~ZQPlayerBaseBox() override;
  ZQPlayerBaseBox(const ZQPlayerBaseBox&) = delete;
  ZQPlayerBaseBox& operator=(const ZQPlayerBaseBox&) = delete;
  std::string className() const override { return "ZQPlayerBaseBox"; }

  // Overrides call the base first, then register their own roles under the window id.
  void init(const ZQPlayerBoxParameters& parameters) override;

  const std::optional<std::string>& id() const { return id_; }
  std::shared_ptr<ZQPlayerBoxManager> boxManager() const { return boxManager_.lock(); }
  std::shared_ptr<ZQPlayerUIManager> UIManager() const { return UIManager_.lock(); }

  // The class name without its module and without "ZQPlayer"; computed once.
  const std::string& TAG() const;

  // The tag rule on a qualified or bare class name.
  static std::string tagFromClassName(const std::string& className);

  // The listeners of P in this box's window; none while the window has no box manager (it closes).
  template <class P>
  std::shared_ptr<P> firstOf() const {
    std::optional<std::string> window;
    return windowBusId(&window) ? ZQDelegateManager::first<P>(window) : nullptr;
  }
  template <class P>
  std::vector<std::shared_ptr<P>> allOf() const {
    std::optional<std::string> window;
    if (!windowBusId(&window)) return {};
    auto found = ZQDelegateManager::delegates<P>(window);
    return found ? *found : std::vector<std::shared_ptr<P>>{};
  }
  template <class P, class F>
  void eachOf(F&& block) const {
    std::optional<std::string> window;
    if (windowBusId(&window)) ZQDelegateManager::notify<P>(window, std::forward<F>(block));
  }

 protected:
  // Registers this box as the protocol P under the window id (the bare key without an id).
  template <class P>
  void registerRole() {
    auto self = std::dynamic_pointer_cast<P>(shared_from_this());
    if (self) ZQDelegateManager::registerListener<P>(self, id_);
  }

 private:
  // The bus id of the window's box manager; false without one.
  bool windowBusId(std::optional<std::string>* id) const;

  std::optional<std::string> id_;
  mutable std::optional<std::string> TAG_;
  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  std::weak_ptr<ZQPlayerUIManager> UIManager_;
  std::string typeName_;  // kept for the destructor, where the run-time type is the base again
};
