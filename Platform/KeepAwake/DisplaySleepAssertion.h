#pragma once
// Keeps the display from dimming or sleeping while an assertion is held, through the desktop's
// screen saver on the session bus (org.freedesktop.ScreenSaver Inhibit/UnInhibit). The calls
// wait for the answer, briefly. Where no bus or no screen saver answers, the failure is logged
// once per process and reported to the caller; nothing else happens.
#include <cstdint>
#include <string>

namespace zq::platform {

class DisplaySleepAssertion {
 public:
  enum Result : int32_t { success = 0, noService = 1, refused = 2 };

  // The display stays awake until the identifier is released (or the process ends).
  static Result create(const std::string& name, uint32_t& assertionID);
  static Result release(uint32_t assertionID);
};

}  // namespace zq::platform
