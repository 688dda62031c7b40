#pragma once
// The preferences module's role on the bus, under the global key "ZQPreferenceInterface".
#include <memory>

class ZQPreferenceEvent;

class ZQPreferenceInterface {
 public:
  static constexpr const char* key = "ZQPreferenceInterface";
  virtual ~ZQPreferenceInterface() = default;

  // Shows the preference window, building it on first request.
  virtual void showPreferenceWindow() {}
  virtual void closePreferenceWindow() {}
  // Adds a listener of ZQPreferenceEvent (no duplicates).
  virtual void addEventObserver(const std::shared_ptr<ZQPreferenceEvent>& observer) {}
};
