#pragma once
// Behind the "check for updates" button row: every change of "kPrefCheckUpdate" starts the
// check the user asked for and closes the preference window.
#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"

class ZQPreferenceCheckUpdateLogic : public ZQPreferenceObserverProtocol {
 public:
  void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) override;
};
