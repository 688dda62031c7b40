#pragma once
// Global bus protocol: every torrent engine alert, passed on by the torrent manager on the main
// thread in the order the engine raised them.
#include <cstdint>
#include <memory>

namespace Corvex {
class BTAlertObject;
}

class ZQPlayerBTTaskEvent {
 public:
  static constexpr const char* key = "ZQPlayerBTTaskEvent";
  virtual ~ZQPlayerBTTaskEvent() = default;
  virtual void onAlert(std::int32_t type, const std::shared_ptr<Corvex::BTAlertObject>& alert) = 0;
};
