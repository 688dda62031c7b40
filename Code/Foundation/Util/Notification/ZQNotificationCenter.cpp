#include "Foundation/Util/Notification/ZQNotificationCenter.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Observers {
  std::mutex mutex;
  std::map<int, std::pair<std::string, std::function<void()>>> byToken;
  int next = 1;
};

Observers& observers() {
  static Observers o;
  return o;
}

}  // namespace

int ZQNotificationCenter::addObserver(const std::string& name, std::function<void()> block) {
  auto& o = observers();
  std::lock_guard lock(o.mutex);
  const int token = o.next++;
  o.byToken[token] = {name, std::move(block)};
  return token;
}

void ZQNotificationCenter::removeObserver(int token) {
  auto& o = observers();
  std::lock_guard lock(o.mutex);
  o.byToken.erase(token);
}

void ZQNotificationCenter::post(const std::string& name) {
  std::vector<std::pair<int, std::function<void()>>> due;
  {
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    for (const auto& [token, entry] : o.byToken) {
      if (entry.first == name) due.emplace_back(token, entry.second);
    }
  }
  for (auto& [token, block] : due) {
    bool live = false;
    {
      auto& o = observers();
      std::lock_guard lock(o.mutex);
      live = o.byToken.count(token) > 0;
    }
    if (live && block) block();
  }
}
