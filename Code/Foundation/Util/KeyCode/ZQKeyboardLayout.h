#pragma once
// What the user's keyboard layout types on a key with no modifier held, through libxkbcommon.
// The layout comes from the XKB_DEFAULT_* environment (us when unset); the compiled keymap is
// kept until those settings change.
#include <cstdint>
#include <optional>
#include <string>

class ZQKeyboardLayout {
 public:
  ZQKeyboardLayout() = delete;

  // None when no keymap can be built (no layout data) or the key is not on the keymap; the
  // text may be empty for a key that types nothing.
  static std::optional<std::string> character(std::uint32_t nativeScanCode);
};
