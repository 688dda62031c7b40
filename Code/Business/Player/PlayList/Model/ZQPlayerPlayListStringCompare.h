#pragma once
// The file browser's text order: case-insensitive, digit runs compared by value, current locale.
#include <string>

namespace ZQPlayerPlayListStringCompare {
// Negative, zero or positive as a sorts before, with or after b.
int compare(const std::string& a, const std::string& b);
}  // namespace ZQPlayerPlayListStringCompare
