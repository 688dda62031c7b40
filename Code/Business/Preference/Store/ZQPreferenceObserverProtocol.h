#pragma once
// What an object may answer about one preference key: a veto before a write through the
// preference store, and the news after any change of the stored value.
#include <optional>
#include <string>

#include "Platform/Defaults/UserDefaults.h"

class ZQPreferenceObserverProtocol {
 public:
  static constexpr const char* key = "ZQPreferenceObserverProtocol";

  virtual ~ZQPreferenceObserverProtocol() = default;

  // None means "not implemented": the write goes ahead as far as this observer is concerned.
  virtual std::optional<bool> valueShouldChanged(const zq::platform::DefaultsValue& value,
                                                 const std::string& defaultsKey) {
    return std::nullopt;
  }
  // The new value of the key, whoever wrote it.
  virtual void valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) {}
};
