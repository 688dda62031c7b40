// Stored key combinations as the shortcut page shows them: Linux key names joined by "+", the
// modifiers in the desktop's order whatever their stored order, typing keys by the layout's character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutKeyText.h"

namespace {

struct Case {
  std::vector<std::uint16_t> codes;
  const char* shown;
};

TEST(ShortcutKeyText, CombinationsReadAsOnALinuxDesktop) {
  ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
  const Case cases[] = {
      {{49}, "Space"},
      {{53}, "Esc"},
      {{36}, "Enter"},
      {{126}, "Up"},
      {{123}, "Left"},
      {{55, 126}, "Ctrl+Up"},
      {{55, 125}, "Ctrl+Down"},
      {{55, 36}, "Ctrl+Enter"},
      {{55, 47}, "Ctrl+."},
      {{55, 44}, "Ctrl+/"},
      {{55, 24}, "Ctrl+="},
      {{55, 1}, "Ctrl+S"},
      {{2}, "D"},
      {{50}, "`"},
      // Stored control, option, shift, command: shown Ctrl, Alt, Shift, Super.
      {{59, 58, 56, 55, 122}, "Ctrl+Alt+Shift+Super+F1"},
      {{56, 55, 117}, "Ctrl+Shift+Delete"},
      {{58, 51}, "Alt+Backspace"},
      {{59, 115}, "Super+Home"},
      {{116}, "PgUp"},
      {{92}, "Num 9"},
      {{76}, "Num Enter"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPreferenceShortcutKeyText::text(c.codes), c.shown) << c.shown;
}

TEST(ShortcutKeyText, NoMacSymbolIsShownForAnyKey) {
  ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
  for (std::uint16_t code = 0; code < 128; ++code) {
    const std::string name = ZQPreferenceShortcutKeyText::keyName(code);
    for (const char* symbol : {"⌘", "⌃", "⌥", "⇧", "⎋", "␣", "⏎", "↩", "⌫", "⌦", "↑", "↓", "←", "→", "⇞", "⇟", "⇥"})
      EXPECT_EQ(name.find(symbol), std::string::npos) << code << " shows " << name;
  }
}

}  // namespace
