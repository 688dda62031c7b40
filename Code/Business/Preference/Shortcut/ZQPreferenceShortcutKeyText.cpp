// Key combinations named as a Linux desktop names them.
#include "Business/Preference/Shortcut/ZQPreferenceShortcutKeyText.h"

#include <algorithm>
#include <map>

#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"

namespace {

// The stored modifier codes in the order a Linux desktop writes them: Ctrl is stored as command,
// Super (Meta) as control.
constexpr std::pair<std::uint16_t, const char*> kModifiers[] = {{55, "Ctrl"}, {58, "Alt"}, {56, "Shift"}, {59, "Super"}};

const std::map<std::uint16_t, const char*>& namedKeys() {
  static const std::map<std::uint16_t, const char*> names = {
      {36, "Enter"},     {76, "Num Enter"}, {48, "Tab"},    {49, "Space"},  {51, "Backspace"}, {117, "Delete"},
      {53, "Esc"},       {114, "Insert"},   {115, "Home"},  {119, "End"},   {116, "PgUp"},     {121, "PgDown"},
      {123, "Left"},     {124, "Right"},    {125, "Down"},  {126, "Up"},    {71, "Num Lock"},  {82, "Num 0"},
      {83, "Num 1"},     {84, "Num 2"},     {85, "Num 3"},  {86, "Num 4"},  {87, "Num 5"},     {88, "Num 6"},
      {89, "Num 7"},     {91, "Num 8"},     {92, "Num 9"},  {65, "Num ."},  {67, "Num *"},     {69, "Num +"},
      {75, "Num /"},     {78, "Num -"},     {81, "Num ="},  {122, "F1"},    {120, "F2"},       {99, "F3"},
      {118, "F4"},       {96, "F5"},        {97, "F6"},     {98, "F7"},     {100, "F8"},       {101, "F9"},
      {109, "F10"},      {103, "F11"},      {111, "F12"},   {105, "F13"},   {107, "F14"},      {113, "F15"},
      {106, "F16"},      {64, "F17"},       {79, "F18"},    {80, "F19"},    {90, "F20"},
  };
  return names;
}

}  // namespace

std::string ZQPreferenceShortcutKeyText::keyName(std::uint16_t keyCode) {
  for (const auto& [code, name] : kModifiers)
    if (code == keyCode) return name;
  if (const auto named = namedKeys().find(keyCode); named != namedKeys().end()) return named->second;
  // A typing key: what the current layout types on it, as the key cap shows it.
  return ZQKeyCodeUtil::keyName(keyCode);
}

std::string ZQPreferenceShortcutKeyText::text(const std::vector<std::uint16_t>& combination) {
  std::vector<std::string> parts;
  for (const auto& [code, name] : kModifiers)
    if (std::find(combination.begin(), combination.end(), code) != combination.end()) parts.emplace_back(name);
  for (const auto code : combination) {
    const bool modifier = std::any_of(std::begin(kModifiers), std::end(kModifiers), [&](const auto& m) { return m.first == code; });
    if (modifier) continue;
    const std::string name = keyName(code);
    if (!name.empty()) parts.push_back(name);
  }
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : "+") + part;
  return joined;
}
