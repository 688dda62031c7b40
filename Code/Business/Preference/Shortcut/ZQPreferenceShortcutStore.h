#pragma once
// Where shortcuts are kept: the edited list under "kUserShortCutDefaultKey" (its list text as
// Base64 inside a JSON string), the default list shipped as "Shortcut.json", and the key-code
// map under "kUserKeyCodeMapDefaultKey" that the player's input box reads at every key press.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutModel.h"
#include "Platform/Defaults/UserDefaults.h"

class ZQPreferenceShortcutStore {
 public:
  ZQPreferenceShortcutStore() = delete;

  static constexpr const char* kShortcutListKey = "kUserShortCutDefaultKey";
  static constexpr const char* kKeyCodeMapKey = "kUserKeyCodeMapDefaultKey";

  // Pressed combination -> the default combination the player's handlers compare against.
  using KeyCodeMap = std::map<ZQKeyCombination, ZQKeyCombination>;

  // The stored form of a list, and back (none on any failure along the way).
  static std::optional<zq::platform::DefaultsBytes> storedForm(const ZQPreferenceShortcutModel& model);
  static std::shared_ptr<ZQPreferenceShortcutModel> fromStoredForm(const zq::platform::DefaultsBytes& data);

  // Every rebound action's default goes unbound first; then each user combination leads to
  // its action's default (later entries win where they meet).
  static KeyCodeMap keyCodeMap(const ZQPreferenceShortcutModel& model);
  // [key 1, value 1, key 2, value 2, ...]
  static std::optional<zq::platform::DefaultsBytes> encodeKeyCodeMap(const KeyCodeMap& map);
  static std::optional<KeyCodeMap> decodeKeyCodeMap(const zq::platform::DefaultsBytes& data);
  // The combination a pressed one stands for under the stored map; unchanged when not mapped.
  static ZQKeyCombination translate(const ZQKeyCombination& pressed, zq::platform::UserDefaults& store);

  // The stored list when it reads, else the shipped default; filtered by language and with the
  // parametrised names filled in. None when neither can be read.
  static std::shared_ptr<ZQPreferenceShortcutModel> loadShortcutModel();
  static std::shared_ptr<ZQPreferenceShortcutModel> loadShortcutModel(zq::platform::UserDefaults& store,
                                                                      const std::string& bundledListPath,
                                                                      const std::vector<std::string>& preferredLanguages);
  static void filterByLanguage(ZQPreferenceShortcutModel& model, const std::vector<std::string>& preferredLanguages);
  static void fillLocalizedNames(ZQPreferenceShortcutModel& model, zq::platform::UserDefaults& store);

  // Writes through the defaults store; a list or map that cannot be encoded writes nothing.
  static void saveShortcutList(const ZQPreferenceShortcutModel* model, zq::platform::UserDefaults& store);
  static void saveKeyCodeMap(const ZQPreferenceShortcutModel* model, zq::platform::UserDefaults& store);

  // "Resources/Shortcut.json" beside the executable.
  static std::string bundledListPath();
};
