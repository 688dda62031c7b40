// Reading and writing the three stored forms of the shortcuts.
#include "Business/Preference/Shortcut/ZQPreferenceShortcutStore.h"

#include <QLocale>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/Store/ZQPreferenceLimits.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "Platform/Resources/ResourceLookup.h"
#include "Foundation/Util/UserDefaults/ZQJsonCoding.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

// A format text's first "%d" or "%@" takes the argument.
std::string formatted(const std::string& format, const char* placeholder, const std::string& argument) {
  std::string text = format;
  if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

std::string localizedKey(const std::string& key) {
  // A key without a translation reads as itself.
  return zq::platform::localizedString(key, key);
}

}  // namespace

std::optional<zq::platform::DefaultsBytes> ZQPreferenceShortcutStore::storedForm(const ZQPreferenceShortcutModel& model) {
  const std::string list = model.encode();
  return ZQJsonData::encode<zq::platform::DefaultsBytes>(zq::platform::DefaultsBytes(list.begin(), list.end()));
}

std::shared_ptr<ZQPreferenceShortcutModel> ZQPreferenceShortcutStore::fromStoredForm(const zq::platform::DefaultsBytes& data) {
  const auto list = ZQJsonData::decode<zq::platform::DefaultsBytes>(data);
  if (!list) return nullptr;
  return ZQPreferenceShortcutModel::decode(std::string(list->begin(), list->end()));
}

ZQPreferenceShortcutStore::KeyCodeMap ZQPreferenceShortcutStore::keyCodeMap(const ZQPreferenceShortcutModel& model) {
  KeyCodeMap map;
  for (const auto& item : model.shortcut) {
    if (item->customFlagKeyCode) map[item->defaultFlagKeyCode] = {};
  }
  for (const auto& item : model.shortcut) {
    if (item->customFlagKeyCode) map[*item->customFlagKeyCode] = item->defaultFlagKeyCode;
  }
  return map;
}

std::optional<zq::platform::DefaultsBytes> ZQPreferenceShortcutStore::encodeKeyCodeMap(const KeyCodeMap& map) {
  return ZQJsonData::encode<KeyCodeMap>(map);
}

std::optional<ZQPreferenceShortcutStore::KeyCodeMap> ZQPreferenceShortcutStore::decodeKeyCodeMap(
    const zq::platform::DefaultsBytes& data) {
  return ZQJsonData::decode<KeyCodeMap>(data);
}

ZQKeyCombination ZQPreferenceShortcutStore::translate(const ZQKeyCombination& pressed, zq::platform::UserDefaults& store) {
  const auto data = store.dataForKey(kKeyCodeMapKey);
  if (!data) return pressed;
  const auto map = decodeKeyCodeMap(*data);
  if (!map) return pressed;
  const auto it = map->find(pressed);
  return it == map->end() ? pressed : it->second;
}

std::string ZQPreferenceShortcutStore::bundledListPath() {
  return zq::platform::resourcePath("Shortcut", "json").value_or(std::string());
}

std::shared_ptr<ZQPreferenceShortcutModel> ZQPreferenceShortcutStore::loadShortcutModel() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
  return loadShortcutModel(ZQPreference::defaults(), bundledListPath(), languages);
}

std::shared_ptr<ZQPreferenceShortcutModel> ZQPreferenceShortcutStore::loadShortcutModel(
    zq::platform::UserDefaults& store, const std::string& bundledListPath, const std::vector<std::string>& preferredLanguages) {
  // The stored list, once there, is the whole list: it is never merged with the shipped one.
  std::shared_ptr<ZQPreferenceShortcutModel> model;
  if (const auto data = store.dataForKey(kShortcutListKey)) model = fromStoredForm(*data);
  if (!model) {
    std::ifstream in(bundledListPath, std::ios::binary);
    if (!in) return nullptr;
    model = ZQPreferenceShortcutModel::decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (!model) {
      std::cerr << "shortcut list " << bundledListPath << " does not decode\n";
      return nullptr;
    }
  }
  filterByLanguage(*model, preferredLanguages);
  fillLocalizedNames(*model, store);
  return model;
}

void ZQPreferenceShortcutStore::filterByLanguage(ZQPreferenceShortcutModel& model,
                                                 const std::vector<std::string>& preferredLanguages) {
  if (zq::platform::prefersSimplifiedChinese(preferredLanguages)) return;
  std::erase_if(model.shortcut, [](const auto& item) { return item->zhOnly.value_or(false); });
}

void ZQPreferenceShortcutStore::fillLocalizedNames(ZQPreferenceShortcutModel& model, zq::platform::UserDefaults& store) {
  for (const auto& item : model.shortcut) {
    if (item->name == "perference.shortcut.forward" || item->name == "perference.shortcut.backward") {
      item->localizedName = formatted(localizedKey(item->name), "%d", std::to_string(ZQPreferenceLimits::integerForKey("seekDurationKey", store)));
    } else if (item->name == "perference.shortcut.playspeedup" || item->name == "perference.shortcut.playspeeddown") {
      item->localizedName =
          formatted(localizedKey(item->name), "%@", store.stringForKey("multipleSizeRangeKey").value_or("0.01"));
    }
  }
}

void ZQPreferenceShortcutStore::saveShortcutList(const ZQPreferenceShortcutModel* model, zq::platform::UserDefaults& store) {
  if (!model) return;  // a missing list would be stored as a null list, which no reader accepts
  // A list edited in another language lacks the Chinese-only entries it was never shown; they
  // stay in the stored list, in their places, for when the language is Chinese again.
  std::shared_ptr<ZQPreferenceShortcutModel> previous;
  if (const auto data = store.dataForKey(kShortcutListKey)) previous = fromStoredForm(*data);
  if (!previous) {
    // Never stored yet: the list came from the shipped one when every entry is one of its own.
    std::ifstream in(bundledListPath(), std::ios::binary);
    if (in) previous = ZQPreferenceShortcutModel::decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    const bool shipped = previous && std::all_of(model->shortcut.begin(), model->shortcut.end(), [&](const auto& item) {
      return item && std::any_of(previous->shortcut.begin(), previous->shortcut.end(),
                                 [&](const auto& own) { return own && own->name == item->name; });
    });
    if (!shipped) previous.reset();
  }
  ZQPreferenceShortcutModel kept;
  kept.shortcut = model->shortcut;
  if (previous) {
    for (std::size_t i = 0; i < previous->shortcut.size(); ++i) {
      const auto& item = previous->shortcut[i];
      if (!item || !item->zhOnly.value_or(false)) continue;
      const bool present = std::any_of(kept.shortcut.begin(), kept.shortcut.end(),
                                       [&](const auto& other) { return other && other->name == item->name; });
      if (!present) kept.shortcut.insert(kept.shortcut.begin() + std::min(i, kept.shortcut.size()), item);
    }
  }
  if (auto data = storedForm(kept)) store.set(kShortcutListKey, std::move(*data));
}

void ZQPreferenceShortcutStore::saveKeyCodeMap(const ZQPreferenceShortcutModel* model, zq::platform::UserDefaults& store) {
  const KeyCodeMap map = model ? keyCodeMap(*model) : KeyCodeMap{};
  if (auto data = encodeKeyCodeMap(map)) store.set(kKeyCodeMapKey, std::move(*data));
}
