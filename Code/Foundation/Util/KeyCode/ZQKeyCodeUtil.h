#pragma once
// Keyboard shortcuts as lists of 16-bit key codes: the held modifiers in the order control 59,
// option 58, shift 56, command 55, then the key. Turns key events into such lists, names codes
// for display and holds the combinations the shortcut editor refuses.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;

class ZQKeyCodeUtil {
 public:
  ZQKeyCodeUtil() = delete;

  using KeyCodes = std::vector<std::uint16_t>;

  struct KeyName {
    std::string name;
    std::optional<std::string> shifted;  // the US layout's shifted character; nothing reads it
  };

  // Modifiers from the event (Meta/Super -> control, Alt -> option, Shift, Ctrl -> command), then
  // the key's code from its native scan code. Empty when the physical key is not in the table.
  static KeyCodes keyCodes(const QKeyEvent& event);

  // "⌃⌥⇧⌘" for the modifiers, the symbol table, then the current keyboard layout's character
  // (upper-cased), else the fall-back name; NUL characters removed.
  static std::string keyName(std::uint16_t keyCode);

  static const std::map<std::uint16_t, std::string>& keySymbols();
  static const std::map<std::uint16_t, KeyName>& keyNames();
  static const std::vector<KeyCodes>& reservedKeyCodes();
  static bool isReserved(const KeyCodes& codes);
};
