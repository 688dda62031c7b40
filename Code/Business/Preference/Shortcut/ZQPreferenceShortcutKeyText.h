#pragma once
// A stored key combination as a Linux desktop names it: "Ctrl+Up", "Ctrl+Shift+Enter", "Esc", "Space";
// the modifiers in the desktop's order (Ctrl, Alt, Shift, Super), each key by the name on its cap.
#include <cstdint>
#include <string>
#include <vector>

class ZQPreferenceShortcutKeyText {
 public:
  ZQPreferenceShortcutKeyText() = delete;

  // One key code's name: "Ctrl" for 55, "Enter" for 36, the layout's character for a typing key;
  // empty for a code with no name.
  static std::string keyName(std::uint16_t keyCode);
  // The names joined by "+", modifiers first; empty for an empty combination.
  static std::string text(const std::vector<std::uint16_t>& combination);
};
