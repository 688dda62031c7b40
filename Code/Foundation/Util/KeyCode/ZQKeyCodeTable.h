#pragma once
// The one table between the stored key codes (the macOS virtual key codes that shortcuts were
// always saved in) and the native scan codes of Qt key events (X keycodes: evdev code + 8).
#include <cstdint>
#include <optional>
#include <vector>

class ZQKeyCodeTable {
 public:
  ZQKeyCodeTable() = delete;

  // The stored code of the physical key; none for a key the table does not know.
  static std::optional<std::uint16_t> keyCode(std::uint32_t nativeScanCode);
  // The native scan code of the key that a stored code names; for the modifiers the left key.
  static std::optional<std::uint32_t> nativeScanCode(std::uint16_t keyCode);
  // Every stored code the table maps, in table order.
  static std::vector<std::uint16_t> knownKeyCodes();
};
