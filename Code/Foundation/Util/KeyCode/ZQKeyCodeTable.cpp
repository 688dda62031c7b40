// Key positions by stored code: Ctrl stands for command, Alt for option, Super for control,
// so shortcuts saved with command keep working with the key users press for them here.
#include "Foundation/Util/KeyCode/ZQKeyCodeTable.h"

#include <array>

namespace {

struct Row {
  std::uint16_t keyCode;  // stored (macOS virtual) code
  std::uint16_t evdev;    // Linux input event code
};

// The first row of a stored code is the one nativeScanCode() answers with.
constexpr std::array kRows = {
    // Letters.
    Row{0, 30}, Row{1, 31}, Row{2, 32}, Row{3, 33}, Row{4, 35}, Row{5, 34}, Row{6, 44}, Row{7, 45}, Row{8, 46},
    Row{9, 47}, Row{11, 48}, Row{12, 16}, Row{13, 17}, Row{14, 18}, Row{15, 19}, Row{16, 21}, Row{17, 20},
    Row{31, 24}, Row{32, 22}, Row{34, 23}, Row{35, 25}, Row{37, 38}, Row{38, 36}, Row{40, 37}, Row{45, 49},
    Row{46, 50},
    // Digits.
    Row{18, 2}, Row{19, 3}, Row{20, 4}, Row{21, 5}, Row{23, 6}, Row{22, 7}, Row{26, 8}, Row{28, 9}, Row{25, 10},
    Row{29, 11},
    // Punctuation.
    Row{24, 13}, Row{27, 12}, Row{30, 27}, Row{33, 26}, Row{39, 40}, Row{41, 39}, Row{42, 43}, Row{43, 51},
    Row{44, 53}, Row{47, 52}, Row{50, 41}, Row{10, 86},
    // Editing and navigation.
    Row{36, 28}, Row{48, 15}, Row{49, 57}, Row{51, 14}, Row{53, 1}, Row{114, 110}, Row{115, 102}, Row{116, 104},
    Row{117, 111}, Row{119, 107}, Row{121, 109}, Row{123, 105}, Row{124, 106}, Row{125, 108}, Row{126, 103},
    Row{127, 116},
    // Modifiers: command = Ctrl, option = Alt, shift = Shift, control = Super; then the right keys.
    Row{55, 29}, Row{58, 56}, Row{56, 42}, Row{59, 125}, Row{54, 97}, Row{61, 100}, Row{60, 54}, Row{62, 126},
    Row{57, 58},
    // Keypad.
    Row{65, 83}, Row{67, 55}, Row{69, 78}, Row{71, 69}, Row{75, 98}, Row{76, 96}, Row{78, 74}, Row{81, 117},
    Row{82, 82}, Row{83, 79}, Row{84, 80}, Row{85, 81}, Row{86, 75}, Row{87, 76}, Row{88, 77}, Row{89, 71},
    Row{91, 72}, Row{92, 73},
    // Function keys.
    Row{122, 59}, Row{120, 60}, Row{99, 61}, Row{118, 62}, Row{96, 63}, Row{97, 64}, Row{98, 65}, Row{100, 66},
    Row{101, 67}, Row{109, 68}, Row{103, 87}, Row{111, 88}, Row{105, 183}, Row{107, 184}, Row{113, 185},
    Row{106, 186}, Row{64, 187}, Row{79, 188}, Row{80, 189}, Row{90, 190},
    // Volume keys.
    Row{72, 115}, Row{73, 114}, Row{74, 113},
};

// X11 and Wayland both report the evdev code offset by 8.
constexpr std::uint32_t kNativeOffset = 8;

}  // namespace

std::optional<std::uint16_t> ZQKeyCodeTable::keyCode(std::uint32_t nativeScanCode) {
  if (nativeScanCode < kNativeOffset) return std::nullopt;
  for (const auto& row : kRows) {
    if (row.evdev + kNativeOffset == nativeScanCode) return row.keyCode;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ZQKeyCodeTable::nativeScanCode(std::uint16_t keyCode) {
  for (const auto& row : kRows) {
    if (row.keyCode == keyCode) return row.evdev + kNativeOffset;
  }
  return std::nullopt;
}

std::vector<std::uint16_t> ZQKeyCodeTable::knownKeyCodes() {
  std::vector<std::uint16_t> codes;
  for (const auto& row : kRows) codes.push_back(row.keyCode);
  return codes;
}
