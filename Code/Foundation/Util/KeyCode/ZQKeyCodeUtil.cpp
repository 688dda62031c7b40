// Shortcut codes from key events, display names of codes and the reserved combinations.
#include "Foundation/Util/KeyCode/ZQKeyCodeUtil.h"

#include <algorithm>

#include <QKeyEvent>
#include <QString>

#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"
#include "Foundation/Util/KeyCode/ZQKeyboardLayout.h"

namespace {

struct Modifier {
  Qt::KeyboardModifier flag;
  std::uint16_t code;
  const char* symbol;
};

// Fixed order of the stored combination: control, option, shift, command.
constexpr Modifier kModifiers[] = {
    {Qt::MetaModifier, 59, "⌃"},
    {Qt::AltModifier, 58, "⌥"},
    {Qt::ShiftModifier, 56, "⇧"},
    {Qt::ControlModifier, 55, "⌘"},
};

}  // namespace

ZQKeyCodeUtil::KeyCodes ZQKeyCodeUtil::keyCodes(const QKeyEvent& event) {
  auto key = ZQKeyCodeTable::keyCode(event.nativeScanCode());
  // A code for an unknown key would alias a real one (0 is "a"), so such events give nothing.
  if (!key) return {};
  KeyCodes codes;
  for (const auto& modifier : kModifiers) {
    if (event.modifiers().testFlag(modifier.flag)) codes.push_back(modifier.code);
  }
  codes.push_back(*key);
  return codes;
}

std::string ZQKeyCodeUtil::keyName(std::uint16_t keyCode) {
  std::string text;
  auto modifier = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                               [&](const Modifier& m) { return m.code == keyCode; });
  if (modifier != std::end(kModifiers)) {
    text = modifier->symbol;
  } else if (auto symbol = keySymbols().find(keyCode); symbol != keySymbols().end()) {
    text = symbol->second;
  } else {
    auto fallback = [&] {
      auto found = keyNames().find(keyCode);
      return found == keyNames().end() ? std::string() : found->second.name;
    };
    auto scanCode = ZQKeyCodeTable::nativeScanCode(keyCode);
    auto typed = scanCode ? ZQKeyboardLayout::character(*scanCode) : std::nullopt;
    text = typed ? QString::fromStdString(*typed).toUpper().toStdString() : fallback();
  }
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

const std::map<std::uint16_t, std::string>& ZQKeyCodeUtil::keySymbols() {
  static const std::map<std::uint16_t, std::string> symbols = {
      {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},  {97, "F6"},  {98, "F7"},
      {100, "F8"},  {101, "F9"},  {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},
      {113, "F15"}, {106, "F16"}, {64, "F17"},  {79, "F18"},  {80, "F19"},
      {49, "␣"},    {53, "⎋"},    {51, "⌦"},    {117, "⌫"},   {123, "←"},  {124, "→"},  {126, "↑"},
      {125, "↓"},   {114, ""},    {116, "⇞"},   {121, "⇟"},   {48, "⇥"},   {36, "⏎"},
      {82, "0"},    {83, "1"},    {84, "2"},    {85, "3"},    {86, "4"},   {87, "5"},   {88, "6"},
      {89, "7"},    {91, "8"},    {92, "9"},    {65, "."},    {67, "*"},   {69, "+"},   {71, "Clear"},
      {75, "/"},    {76, "↩︎"},    {78, "-"},    {81, "="},
  };
  return symbols;
}

const std::map<std::uint16_t, ZQKeyCodeUtil::KeyName>& ZQKeyCodeUtil::keyNames() {
  static const std::map<std::uint16_t, KeyName> names = {
      {0, {"a", "A"}},   {1, {"s", "S"}},   {2, {"d", "D"}},   {3, {"f", "F"}},   {4, {"h", "H"}},
      {5, {"g", "G"}},   {6, {"z", "Z"}},   {7, {"x", "X"}},   {8, {"c", "C"}},   {9, {"v", "V"}},
      {11, {"b", "B"}},  {12, {"q", "Q"}},  {13, {"w", "W"}},  {14, {"e", "E"}},  {15, {"r", "R"}},
      {16, {"y", "Y"}},  {17, {"t", "T"}},  {31, {"o", "O"}},  {32, {"u", "U"}},  {34, {"i", "I"}},
      {35, {"p", "P"}},  {37, {"l", "L"}},  {38, {"j", "J"}},  {40, {"k", "K"}},  {45, {"n", "N"}},
      {46, {"m", "M"}},  {18, {"1", "!"}},  {19, {"2", "@"}},  {20, {"3", "#"}},  {21, {"4", "$"}},
      {23, {"5", "%"}},  {22, {"6", "^"}},  {26, {"7", "&"}},  {28, {"8", "*"}},  {25, {"9", "("}},
      {29, {"0", ")"}},  {24, {"=", "+"}},  {27, {"-", "_"}},  {30, {"]", "}"}},  {33, {"[", "{"}},
      {39, {"'", "\""}}, {41, {";", ":"}},  {42, {"\"\\\"", "|"}}, {43, {",", "<"}}, {44, {"/", "?"}},
      {47, {".", ">"}},  {50, {"`", "~"}},
      {65, {"KP_DEC", {}}}, {67, {"*", {}}}, {69, {"+", {}}}, {75, {"/", {}}}, {76, {"KP_ENTER", {}}},
      {78, {"-", {}}},   {81, {"=", {}}},   {82, {"KP0", {}}}, {83, {"KP1", {}}}, {84, {"KP2", {}}},
      {85, {"KP3", {}}}, {86, {"KP4", {}}}, {87, {"KP5", {}}}, {88, {"KP6", {}}}, {89, {"KP7", {}}},
      {91, {"KP8", {}}}, {92, {"KP9", {}}},
      {36, {"ENTER", {}}}, {48, {"TAB", {}}}, {49, {"SPACE", {}}}, {51, {"BS", {}}}, {53, {"ESC", {}}},
      {114, {"INS", {}}}, {115, {"HOME", {}}}, {116, {"PGUP", {}}}, {117, {"DEL", {}}}, {119, {"END", {}}},
      {121, {"PGDWN", {}}}, {123, {"LEFT", {}}}, {124, {"RIGHT", {}}}, {125, {"DOWN", {}}}, {126, {"UP", {}}},
      {127, {"POWER", {}}},
      {122, {"F1", {}}},  {120, {"F2", {}}},  {99, {"F3", {}}},   {118, {"F4", {}}},  {96, {"F5", {}}},
      {97, {"F6", {}}},   {98, {"F7", {}}},   {100, {"F8", {}}},  {101, {"F9", {}}},  {109, {"F10", {}}},
      {103, {"F11", {}}}, {111, {"F12", {}}}, {105, {"F13", {}}}, {107, {"F14", {}}}, {113, {"F15", {}}},
      {106, {"F16", {}}}, {64, {"F17", {}}},  {79, {"F18", {}}},  {80, {"F19", {}}},  {90, {"F20", {}}},
  };
  return names;
}

const std::vector<ZQKeyCodeUtil::KeyCodes>& ZQKeyCodeUtil::reservedKeyCodes() {
  // 61 is the right option key.
  static const std::vector<KeyCodes> reserved = {
      {55, 43}, {55, 4}, {58, 55, 4}, {61, 55, 4}, {55, 12}, {55, 13}, {55, 31}, {55, 6},
      {61, 55, 6}, {55, 7}, {55, 8}, {55, 9}, {55, 0}, {61, 55, 49}, {55, 18}, {55, 46},
  };
  return reserved;
}

bool ZQKeyCodeUtil::isReserved(const KeyCodes& codes) {
  const auto& reserved = reservedKeyCodes();
  return std::find(reserved.begin(), reserved.end(), codes) != reserved.end();
}
