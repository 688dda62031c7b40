#pragma once
// Behind the "set as default player" button row: every change of "kPrefSetDefaultApp" asks for
// confirmation and, when confirmed, makes the player the desktop's default for video files.
#include <functional>
#include <string>

#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"

class ZQPreferenceDefaultAppLogic : public ZQPreferenceObserverProtocol {
 public:
  using Confirm = std::function<void(const std::string& title, const std::string& message,
                                     const std::function<void(bool)>& completion)>;

  ZQPreferenceDefaultAppLogic();

  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;

  // The question asked before acting; the shared modal confirm alert unless replaced.
  Confirm confirm;
};
