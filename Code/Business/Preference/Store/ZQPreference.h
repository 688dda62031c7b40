#pragma once
// The single front door to the settings: writes that observers may veto, per-key change news
// for observers held weakly on the bus, and controls bound straight to a key.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Business/Preference/Store/ZQPreferenceObserverProtocol.h"
#include "Platform/Defaults/UserDefaults.h"

class QObject;

class ZQPreference {
 public:
  ZQPreference() = delete;

  // The defaults store every preference lives in (the standard one unless replaced).
  static zq::platform::UserDefaults& defaults();
  // Replaces the store (tests use one on a temp file); null returns to the standard store.
  // Observation of the previous store ends; observers must register again.
  static void useDefaults(zq::platform::UserDefaults* store);

  // Asks every observer of the key; one "no" keeps the stored value as it is, silently.
  static void setValue(const zq::platform::DefaultsValue& value, const std::string& key);
  // The same for several keys, in order, written to the store's file once for all of them.
  static void setValues(const std::vector<std::pair<std::string, zq::platform::DefaultsValue>>& values);
  // The observer hears valueShouldChanged before writes through setValue and valueDidChange
  // after every change of the key; registering the same observer again changes nothing.
  static void addObserver(const std::shared_ptr<ZQPreferenceObserverProtocol>& observer, const std::string& key);

  // Shows the key's value in the control and writes the user's edits without the veto: a
  // checkable button (Bool), a slider (integer) or a line edit (text).
  static void bind(QObject* control, const std::string& key);

  // "ZQPreferenceObserverProtocol/<key>"
  static std::string observerBusKey(const std::string& key);
};
